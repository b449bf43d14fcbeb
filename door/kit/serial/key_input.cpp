// Keys from the sysop and the caller, and the watch over the caller's limits while the door
// waits for them.
#include "door/kit/serial/key_input.h"

#include <cstdlib>
#include <cstring>

#include "door/kit/console/control_codes.h"
#include "door/kit/console/door_output.h"
#include "door/kit/console/status_line.h"
#include "door/kit/serial/door_time.h"
#include "door/kit/serial/multitasker.h"
#include "door/kit/serial/serial_port.h"
#include "door/kit/startup/door_state.h"
#include "pc/cpu.h"

namespace {

constexpr int32_t INACTIVITY_PERIOD_SECONDS = 60;
constexpr int INACTIVITY_PERIODS = 3;

bool remote() { return door_state.connect_speed != 0; }

// Once a limit has ended the visit, or the exit handler runs, nothing more waits for the caller
// to let held output go: the limit's message and the closing lines reach the sysop's screen,
// and the program ends.
bool closing = false;
bool held_output_given_up = false;

[[noreturn]] void end_visit(const char* message) {
    held_output_given_up = true;
    door_set_colour(14, 0);
    door_printf("%s", message);
    door_delay_ms(1000);
    std::exit(0);
}

// Waits until a local key or a remote byte is there, watching the carrier and both limits.
void wait_for_key() {
    CallerLimitsWatch limits;
    door_end_if_carrier_lost();
    for (;;) {
        if (local_key_waiting()) return;
        if (remote() && com_byte_waiting()) return;
        limits.check();
        release_time_slice();
    }
}

}  // namespace

CallerLimitsWatch::CallerLimitsWatch() : period_start_(door_seconds_of_day()) {
    door_status_line();
}

void CallerLimitsWatch::check() {
    door_end_if_carrier_lost();
    if (const char* message = reached()) end_visit(message);
}

const char* CallerLimitsWatch::reached() {
    const int32_t now = door_seconds_of_day();
    if (door_elapsed_seconds(period_start_, now) > INACTIVITY_PERIOD_SECONDS) {
        door_status_line();
        period_start_ = now;
        if (++periods_ >= INACTIVITY_PERIODS) return "\nKeyboard input time has expired!\n";
    }
    if (door_minutes_left() < 1) return "\nSorry, your time has expired!\n";
    return nullptr;
}

bool HeldOutputWatch::keep_waiting() {
    if (held_output_given_up) return false;
    if (!limits_) limits_.emplace();
    if (const char* message = limits_->reached()) {
        // The exit handler is already ending the visit: only the output is given up.
        if (closing) {
            held_output_given_up = true;
            return false;
        }
        end_visit(message);
    }
    release_time_slice();
    return true;
}

void door_visit_closing() { closing = true; }

void key_input_reset_for_tests() {
    closing = false;
    held_output_given_up = false;
}

int16_t door_get_key() {
    for (;;) {
        wait_for_key();
        // A local key wins over a waiting remote byte.
        if (local_key_waiting()) {
            const int key = door_sysop_key();
            if (key != 0) return static_cast<int16_t>(key);
            continue;   // a sysop command: the wait and its limits start afresh
        }
        return com_read_byte();
    }
}

void door_end_if_carrier_lost() {
    if (remote() && !com_carrier()) std::exit(0);
}

int16_t local_key_waiting() {
    pc::Regs regs;
    regs.ax = 0x0100;
    pc::int86(0x16, regs);
    return regs.zero() ? 0 : 1;
}

int16_t door_key_waiting() {
    if (local_key_waiting()) return 1;
    if (remote()) return com_byte_waiting();
    return 0;
}

char* door_input_line(char* buffer, int16_t size) {
    if (buffer == nullptr || size < 1) return buffer;
    buffer[0] = '\0';
    for (;;) {
        const int key = door_get_key();
        const std::size_t length = std::strlen(buffer);
        if (key == BACKSPACE) {
            if (length > 0) {
                buffer[length - 1] = '\0';
                door_printf("\b \b");
            }
        } else if (key == CARRIAGE_RETURN) {
            door_putc(LINE_FEED);
            return buffer;
        } else if (length < static_cast<std::size_t>(size - 1)) {
            // The low byte goes in (a received 0 leaves the text as it is); the echo is the
            // key itself, so an extended key shows as its low byte too.
            buffer[length] = static_cast<char>(key & 0xFF);
            buffer[length + 1] = '\0';
            door_putc(key);
        }
    }
}
