// The caller's limits, kept by every wait of the kit, and the end of a visit they bring.
#include "door/kit/serial/caller_limits.h"

#include <cstdlib>

#include "door/kit/console/door_output.h"
#include "door/kit/console/status_line.h"
#include "door/kit/serial/door_time.h"
#include "door/kit/serial/multitasker.h"
#include "door/kit/serial/serial_port.h"
#include "door/kit/startup/door_state.h"
#include "pc/memory.h"

namespace {

constexpr int32_t INACTIVITY_PERIOD_SECONDS = 60;
constexpr int INACTIVITY_PERIODS = 3;

// Once a limit has ended the visit, or the exit handler runs, nothing more waits for the caller
// to let held output go: the limit's message and the closing lines reach the sysop's screen,
// and the program ends.
bool closing = false;
bool held_output_given_up = false;

// The limits over output that stands still: from its first held pass until a byte leaves. A
// key wait or a pause begun since then starts the count afresh.
std::optional<CallerLimitsWatch> held_limits;
uint32_t watches_started = 0;
uint32_t held_limits_watch = 0;  // watches_started when held_limits began
// What the exit handler may wait for held output in all.
std::optional<TransmitAllowance> closing_allowance;

[[noreturn]] void end_visit(const char* message) {
    held_output_given_up = true;
    door_set_colour(14, 0);
    door_printf("%s", message);
    door_delay_ms(1000);
    std::exit(0);
}

uint16_t tick_count() { return pc::peekw(pc::BIOS_DATA_SEGMENT, pc::BDA_TICK_COUNT); }

}  // namespace

void door_end_if_carrier_lost() {
    if (door_state.connect_speed != 0 && !com_carrier()) std::exit(0);
}

CallerLimitsWatch::CallerLimitsWatch() : period_start_(door_seconds_of_day()) {
    ++watches_started;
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

TransmitAllowance::TransmitAllowance() : last_(tick_count()) {}

bool TransmitAllowance::left() {
    const uint16_t now = tick_count();
    if (now != last_) {
        last_ = now;
        --ticks_left_;
    }
    return ticks_left_ > 0;
}

bool HeldOutputWatch::keep_waiting() {
    if (held_output_given_up) return false;
    if (!held_limits || held_limits_watch != watches_started) {
        held_limits.emplace();
        held_limits_watch = watches_started;
    }
    if (const char* message = held_limits->reached()) {
        // The exit handler is already ending the visit: only the output is given up.
        if (closing) {
            held_output_given_up = true;
            return false;
        }
        end_visit(message);
    }
    if (closing) {
        if (!closing_allowance) closing_allowance.emplace();
        if (!closing_allowance->left()) {
            held_output_given_up = true;
            return false;
        }
    }
    release_time_slice();
    return true;
}

void HeldOutputWatch::sent() { held_limits.reset(); }

void door_visit_closing() { closing = true; }

void caller_limits_reset_for_tests() {
    closing = false;
    held_output_given_up = false;
    held_limits.reset();
    watches_started = 0;
    held_limits_watch = 0;
    closing_allowance.reset();
}
