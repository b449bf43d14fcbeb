#include "door/kit/startup/kit_reset.h"

#include "door/kit/console/chat_mode.h"
#include "door/kit/console/local_ansi.h"
#include "door/kit/console/screen.h"
#include "door/kit/serial/caller_limits.h"
#include "door/kit/serial/fossil_driver.h"
#include "door/kit/serial/key_input.h"
#include "door/kit/serial/millisecond_clock.h"
#include "door/kit/serial/multitasker.h"
#include "door/kit/serial/uart_driver.h"

void door_kit_reset_for_tests() {
    local_ansi_reset_for_tests();
    video_memory_reset_for_tests();
    cursor_reset_for_tests();
    multitasker_reset_for_tests();
    uart_driver_reset_for_tests();
    fossil_driver_reset_for_tests();
    millisecond_clock_reset_for_tests();
    chat_mode_reset_for_tests();
    key_input_reset_for_tests();
    caller_limits_reset_for_tests();
}
