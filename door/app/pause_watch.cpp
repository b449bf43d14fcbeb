#include "door/app/pause_watch.h"

#include <cstdlib>

#include "door/kit/console/door_output.h"
#include "door/kit/console/status_line.h"
#include "door/kit/serial/door_time.h"
#include "door/kit/serial/key_input.h"
#include "door/kit/serial/serial_port.h"
#include "door/kit/startup/door_state.h"

namespace {

// The same limits and endings as the kit's key wait.
constexpr int32_t IDLE_PERIOD_SECONDS = 60;
constexpr int IDLE_PERIODS = 3;

[[noreturn]] void end_visit(const char* message) {
    door_set_colour(14, 0);
    door_printf("%s", message);
    door_delay_ms(1000);
    std::exit(0);
}

}  // namespace

PauseWatch::PauseWatch() : period_start_(door_seconds_of_day()) { door_status_line(); }

bool PauseWatch::key_waiting() {
    if (door_key_waiting()) return true;
    if (door_state.connect_speed != 0 && !com_carrier()) std::exit(0);
    const int32_t now = door_seconds_of_day();
    if (door_elapsed_seconds(period_start_, now) > IDLE_PERIOD_SECONDS) {
        door_status_line();
        period_start_ = now;
        if (++periods_ == IDLE_PERIODS) end_visit("\nKeyboard input time has expired!\n");
    }
    if (door_minutes_left() < 1) end_visit("\nSorry, your time has expired!\n");
    return false;
}
