// The pause animations' timing: their waits on the kit's millisecond clock. (The seconds that
// seed their random choice are the kit's door_seconds_since_1970.)
#pragma once
#include <cstdint>

// Busy-waits until the millisecond clock (door_clock_ms) has moved on by ms. Only forward
// steps of the clock count, so a clock set back (by the sysop, or a multitasker setting the
// time) makes the wait last no longer than ms of running time, and a clock set forward ends it.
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
