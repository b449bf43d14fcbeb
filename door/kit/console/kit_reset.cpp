// Puts the kit's own static state back to program start, so that tests can run one visit
// after another in one process. Each part of the kit resets its state here.
#include "door/kit/console/local_ansi.h"
#include "door/kit/console/screen.h"
#include "door/kit/serial/multitasker.h"

void door_kit_reset_for_tests() {
    escape_length = 0;
    saved_row = 1;
    saved_column = 1;
    screen_segment = 0xB800;
    direct_write = 1;
    cursor_shape = {-1, -1};
    multitasker_kind = 0;
}
