#include "door/kit/startup/door_init.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "door/kit/console/door_output.h"
#include "door/kit/console/screen.h"
#include "door/kit/console/status_line.h"
#include "door/kit/serial/door_time.h"
#include "door/kit/serial/key_input.h"
#include "door/kit/serial/multitasker.h"
#include "door/kit/serial/serial_port.h"
#include "door/kit/startup/config_file.h"
#include "door/kit/startup/door_state.h"
#include "door/kit/startup/startup_error.h"
#include "pc/com_binding.h"

namespace {

// The second argument as a decimal number: blanks skipped, stops at the first non-digit, so
// "LOCAL" is 0. strtol saturates, so a huge number is still out of range and not wrapped into it.
long irq_argument(const char* text) {
    return std::strtol(text, nullptr, 10);
}

// Before the port opens: a visit nobody could take part in ends here, with the reason, instead
// of sitting out the idle limit. A remote caller needs a line behind the port; a caller at the
// keyboard needs the sysop's console.
void require_a_way_to_the_caller() {
    const DoorState& s = door_state;
    const bool local = s.connect_speed == 0 || s.com_port == 0;
    if (!local && s.com_port >= 1 && s.com_port <= 4 && !pc::com_has_line(s.com_port)) {
        char port[48];
        std::snprintf(port, sizeof port, "COM%d, which has no line: set %s", s.com_port,
                      pc::com_setting_name(s.com_port));
        door_startup_failure("ERROR: The drop file names %s!", port);
    }
    if (local && !door_local_logon_chosen() && !pc::sysop_console_present())
        door_startup_failure("ERROR: A local visit needs the sysop's console, and there is none!", "");
}

void clear_local_screen() {
    screen_fill(1, 1, SCREEN_ROWS, SCREEN_COLUMNS, ' ', 7);
    cursor_goto(1, 1);
}

}  // namespace

void door_init(int16_t argc, char** argv) {
    door_state.arg_count = argc;
    door_state.arg_vector = argv;

    probe_multitasker();
    screen_init();
    door_read_config();
    pc::release_unused_handles();  // the drop file has named its line, if any

    door_store_text(door_state.user_first_name, door_state.user_name);
    if (char* space = std::strchr(door_state.user_first_name, ' ')) *space = '\0';

    com_detect_fossil();
    if (!door_state.fossil_present && argc > 2) {
        long irq = irq_argument(argv[2]);
        if (irq < 0 || irq > 15) door_startup_failure("ERROR: Invalid Nonstandard IRQ!", "");
        door_state.irq_override = static_cast<int16_t>(irq);
    }

    require_a_way_to_the_caller();
    com_open(door_state.com_port);
    if (door_state.port_open) {
        int32_t speed = door_state.locked_speed != 0 ? door_state.locked_speed
                                                      : door_state.connect_speed;
        com_configure(speed, 8, 0, 1);
    } else if (door_state.connect_speed != 0) {
        // COM0 is how several boards write a caller at the keyboard, whatever the speed beside
        // it. Any other port that did not open leaves a caller nobody can reach: a visit on it
        // would wait for keys that never come, so the board is told at once instead.
        if (door_state.com_port != 0)
            door_startup_failure("ERROR: The drop file names no serial port that can be opened!", "");
        door_state.connect_speed = 0;
    }

    std::atexit(door_exit_handler);

    TimeOfDay now;
    door_time_of_day(&now);
    door_state.entry_hour = now.hour;
    door_state.entry_minute = now.minute;
    door_state.entry_second = now.second;

    clear_local_screen();
    door_status_line();
}

void door_exit_handler() {
    door_visit_closing();
    if (door_state.connect_speed == 0 || com_carrier()) {
        door_set_colour(11, 0);
        door_printf("\n%62s\n%47s\n\n", "", "");
    }
    door_set_colour(7, 0);
    door_delay_ms(1000);
    com_close();
    clear_local_screen();
}
