#include "door/app/pause_timing.h"

#include "door/kit/serial/door_time.h"
#include "door/kit/serial/millisecond_clock.h"
#include "pc/cpu.h"

namespace {

constexpr uint32_t SECONDS_PER_DAY = 86'400;

// Days since 1970-01-01 of a date in the proleptic Gregorian calendar.
int32_t day_number(int year, int month, int day) {
    if (month <= 2) year -= 1;
    const int era = (year >= 0 ? year : year - 399) / 400;
    const int year_of_era = year - era * 400;
    const int day_of_year = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
    const int day_of_era = year_of_era * 365 + year_of_era / 4 - year_of_era / 100 + day_of_year;
    return era * 146097 + day_of_era - 719468;
}

int32_t dos_day_number() {
    pc::Regs regs;
    regs.ax = 0x2A00;
    pc::int86(0x21, regs);
    return day_number(regs.cx, regs.dh(), regs.dl());
}

uint32_t clock_reading() { return static_cast<uint32_t>(door_clock_ms()); }

}  // namespace

// Date, time, date: when midnight passed in between, the time is read again, so that date and
// time belong to the same day.
uint32_t seconds_since_1970() {
    const int32_t day_before = dos_day_number();
    TimeOfDay time;
    door_time_of_day(&time);
    const int32_t day = dos_day_number();
    if (day != day_before) door_time_of_day(&time);
    return static_cast<uint32_t>(day) * SECONDS_PER_DAY + time.hour * 3600u + time.minute * 60u +
           time.second;
}

void ElapsedMilliseconds::add_reading(uint32_t reading) {
    const auto step = static_cast<int32_t>(reading - last_);
    if (step > 0) total_ += static_cast<uint32_t>(step);
    last_ = reading;
}

void delay_ms(uint32_t ms) {
    ElapsedMilliseconds elapsed(clock_reading());
    while (elapsed.total() < ms) elapsed.add_reading(clock_reading());
}
