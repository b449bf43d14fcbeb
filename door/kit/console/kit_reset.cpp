// Puts the kit's own static state back to program start, so that tests can run one visit
// after another in one process. Each part of the kit resets its state here.
#include "door/kit/console/chat_mode.h"
#include "door/kit/console/local_ansi.h"
#include "door/kit/console/screen.h"
#include "door/kit/serial/fossil_driver.h"
#include "door/kit/serial/millisecond_clock.h"
#include "door/kit/serial/multitasker.h"
#include "door/kit/serial/uart_driver.h"

void door_kit_reset_for_tests() {
    escape_length = 0;
    saved_row = 1;
    saved_column = 1;
    screen_segment = 0xB800;
    direct_write = 1;
    cursor_shape = {-1, -1};
    multitasker_kind = 0;
    rx_head = 0;
    rx_held = 0;
    rx_tail = 0;
    uart_base = 0;
    irq_on_slave = 0;
    xon_xoff_flow = 1;
    tx_paused = 0;
    cts_flow = 1;
    irq_vector = 0;
    pic_mask_bit = 0;
    pic_port = 0;
    saved_vector = {};
    fossil_port = 0;
    clock_origin_ms = -1;
    chat_saved = {1, 1, 7, 0};
    chat_position[ChatSysop] = {1, 1};
    chat_position[ChatCaller] = {12, 1};
    chat_last_side = ChatSysop;
}
