// Milliseconds since the program started, worked out from the DOS date and time of day: the
// clock of the probe and hang-up waits.
#pragma once
#include <cstdint>

// The DOS date and time, in milliseconds, at the clock's first reading; -1 until then.
extern int64_t clock_origin_ms;
void millisecond_clock_reset_for_tests();

int32_t door_clock_ms();
// Whole seconds since start on door_clock_ms. A clock set back moves start back with it, so
// that a wait measured this way never outlasts its length; a clock set forward ends it early.
int32_t door_seconds_since(int32_t& start);
int32_t door_milliseconds_since(int32_t& start);   // the same, in milliseconds

// The DOS date and time as seconds since 1970-01-01 00:00, read as the clock reads them, so
// that a midnight between the date and the time cannot put it a day out.
uint32_t door_seconds_since_1970();
