#include "door/app/pause_timing.h"

#include "door/kit/serial/millisecond_clock.h"

namespace {

uint32_t clock_reading() { return static_cast<uint32_t>(door_clock_ms()); }

}  // namespace

void ElapsedMilliseconds::add_reading(uint32_t reading) {
    const auto step = static_cast<int32_t>(reading - last_);
    if (step > 0) total_ += static_cast<uint32_t>(step);
    last_ = reading;
}

void delay_ms(uint32_t ms) {
    ElapsedMilliseconds elapsed(clock_reading());
    while (elapsed.total() < ms) elapsed.add_reading(clock_reading());
}
