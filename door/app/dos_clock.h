// The application's clocks, read from the DOS date and time: milliseconds since the program
// started, which pace the pause animations, and the seconds that seed their random choice.
#pragma once
#include <cstdint>

// Milliseconds since the first reading, in the 10 ms steps of the DOS time; runs on across
// midnight. 32 bits: wraps after 49 days, which differences of readings survive.
uint32_t millisecond_clock();

// The local date and time as seconds since 1970-01-01 00:00.
uint32_t seconds_since_1970();

// Busy-waits until the millisecond clock has moved on by ms. Only forward steps of the clock
// count, so a clock set back (by the sysop, or a date that lags the time at midnight) makes
// the wait no longer than ms of running time, and a clock set forward ends it.
void delay_ms(uint32_t ms);

// The forward running time in a series of clock readings: what delay_ms counts.
class ElapsedMilliseconds {
public:
    explicit ElapsedMilliseconds(uint32_t first_reading) : last_(first_reading) {}
    void add_reading(uint32_t reading);
    uint64_t total() const { return total_; }

private:
    uint32_t last_;
    uint64_t total_ = 0;
};
