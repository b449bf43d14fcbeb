#include "door/app/dos_clock.h"

#include "door/kit/serial/door_time.h"
#include "pc/cpu.h"

namespace {

constexpr uint32_t MS_PER_DAY = 86'400'000;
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

struct DosClockReading {
    int32_t day;
    TimeOfDay time;
};

// The date is read on both sides of the time: when midnight passes in between, the time is
// read again, so that date and time belong to the same day.
DosClockReading read_dos_clock() {
    DosClockReading reading;
    const int32_t day_before = dos_day_number();
    door_time_of_day(&reading.time);
    reading.day = dos_day_number();
    if (reading.day != day_before) door_time_of_day(&reading.time);
    return reading;
}

uint32_t milliseconds_of_day(const TimeOfDay& t) {
    return ((t.hour * 60u + t.minute) * 60u + t.second) * 1000u + t.hundredths * 10u;
}

bool clock_started = false;
DosClockReading clock_start;

}  // namespace

uint32_t millisecond_clock() {
    const DosClockReading now = read_dos_clock();
    if (!clock_started) {
        clock_start = now;
        clock_started = true;
    }
    return static_cast<uint32_t>(now.day - clock_start.day) * MS_PER_DAY +
           milliseconds_of_day(now.time) - milliseconds_of_day(clock_start.time);
}

uint32_t seconds_since_1970() {
    const DosClockReading now = read_dos_clock();
    return static_cast<uint32_t>(now.day) * SECONDS_PER_DAY + milliseconds_of_day(now.time) / 1000;
}

void ElapsedMilliseconds::add_reading(uint32_t reading) {
    const auto step = static_cast<int32_t>(reading - last_);
    if (step > 0) total_ += static_cast<uint32_t>(step);
    last_ = reading;
}

void delay_ms(uint32_t ms) {
    ElapsedMilliseconds elapsed(millisecond_clock());
    while (elapsed.total() < ms) elapsed.add_reading(millisecond_clock());
}
