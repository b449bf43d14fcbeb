// The sysop's keys on the local keyboard: time, quit, chat, help, DOS shell.
#include <cstdlib>

#include "door/kit/console/chat_mode.h"
#include "door/kit/console/screen.h"
#include "door/kit/console/status_line.h"
#include "door/kit/startup/door_state.h"

namespace {

enum SysopKey : int {
    AltD = 256 + 0x20,
    F6 = 256 + 0x40,
    F7 = 256 + 0x41,
    F9 = 256 + 0x43,
    F10 = 256 + 0x44,
    Home = 256 + 0x47,
};

constexpr int TIME_STEP = 5;

}  // namespace

// 0 when the key was the sysop's and has been carried out, else the key for the caller.
int door_sysop_key() {
    const int key = screen_get_key();
    if (key < 256) return key;
    switch (key) {
        case AltD:
            door_dos_shell();
            return 0;
        case F6:
            door_state.time_left = static_cast<int16_t>(door_state.time_left - TIME_STEP);
            door_status_line();
            return 0;
        case F7:
            door_state.time_left = static_cast<int16_t>(door_state.time_left + TIME_STEP);
            door_status_line();
            return 0;
        case F9:
            std::exit(0);
        case F10:
            // Chat's own keys come through here too: F10 during chat does nothing.
            if (!door_state.chat_active) door_chat();
            return 0;
        case Home:
            door_state.status_help_shown = door_state.status_help_shown ? 0 : 1;
            door_status_line();
            return 0;
        default:
            return key;
    }
}
