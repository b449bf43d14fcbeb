// A small program on the door kit (not the door): the status line, the sysop keys and the
// keys typed, echoed through door_get_key. F6/F7 change the time left, Home toggles the
// help, Alt-D drops to a shell and back, F9 ends the demo.
#include <cstdio>
#include <cstdlib>

#include "door/kit/console/door_output.h"
#include "door/kit/console/screen.h"
#include "door/kit/console/status_line.h"
#include "door/kit/serial/door_time.h"
#include "door/kit/serial/key_input.h"
#include "door/kit/serial/multitasker.h"
#include "door/kit/startup/door_state.h"
#include "pc/program.h"

namespace {

void leave_a_clean_screen() {
    door_set_colour(7, 0);
    screen_fill(1, 1, 25, 80, ' ', 0x07);
    cursor_goto(1, 1);
}

}  // namespace

int program_main(int argc, char* argv[]) {
    door_state.arg_count = static_cast<int16_t>(argc);
    door_state.arg_vector = argv;
    probe_multitasker();
    screen_init();

    door_store_text(door_state.user_name, "Demo Caller");
    door_store_text(door_state.program_name, "Kit Demo");
    door_state.security_level = 10;
    door_state.time_left = 30;
    TimeOfDay entry;
    door_time_of_day(&entry);
    door_state.entry_hour = entry.hour;
    door_state.entry_minute = entry.minute;
    door_state.entry_second = entry.second;
    std::atexit(leave_a_clean_screen);

    door_clear_screen();
    door_set_colour(15, 1);
    door_puts(" The door kit's screens and keys \n");
    door_set_colour(7, 0);
    door_puts("\nType anything: keys are echoed, extended keys shown as <code>.\n");
    door_puts("F6/F7 take or give 5 minutes, Home toggles the help, Alt-D drops to a shell,\n");
    door_puts("F9 quits.\n\n");
    door_set_colour(14, 0);
    for (;;) {
        const int key = door_get_key();
        if (key == 13)
            door_putc('\n');
        else if (key == 8)
            door_puts("\b \b");
        else if (key >= 256)
            door_printf("<%d>", key);
        else
            door_putc(key);
    }
}
