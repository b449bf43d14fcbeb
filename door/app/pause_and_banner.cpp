// The "Press A Key" animations and the banner's bullet field are not built yet: for now the
// pause only waits for its key, and the banner is the clear screen and the prompt. Both keep
// the behaviour callers rely on: a key is taken, the colours come back, the visit then ends.
#include "door/app/pause_and_banner.h"

#include "door/app/pipe_print.h"
#include "door/kit/console/door_output.h"
#include "door/kit/serial/key_input.h"

void pause_for_key() {
    const int foreground = door_current_foreground();
    const int background = door_current_background();
    door_get_key();
    door_set_colour(foreground, background);
}

void closing_banner() {
    door_clear_screen();
    pipe_print("|B0|07P|15r|07e|15s|07s |15a|07n|15y |07k|15e|07y |15t|07o |15c|07o|15n|07t|15i"
               "|07n|15u|07e|15.|07.|15.");
    door_get_key();
}
