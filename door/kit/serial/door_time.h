// The kit's time services: DOS time of day, minutes used and left, and the timer delay.
#pragma once
#include <cstdint>

struct TimeOfDay {
    uint8_t minute;
    uint8_t hour;
    uint8_t hundredths;
    uint8_t second;
};

inline constexpr uint32_t counts_per_ms = 2386;  // NOLINT(readability-identifier-naming): its published name

void door_time_of_day(TimeOfDay* time);
int32_t door_seconds_of_day();                          // hour * 3600 + minute * 60 + second
int32_t door_elapsed_seconds(int32_t earlier, int32_t later);  // one midnight crossing
int16_t door_minutes_used();
int16_t door_minutes_left();
void door_delay_ms(uint16_t ms);
uint16_t read_timer_counter();
