// Keys from the sysop's keyboard and the caller, within the caller's limits.
#pragma once
#include <cstdint>
#include <optional>

#include "door/kit/serial/caller_limits.h"

// 0-255 for a received byte or an ordinary local key; 256 + scan code for an extended local
// key that the sysop keys did not take. May end the program (carrier, inactivity, time).
inline constexpr int FIRST_EXTENDED_KEY = 256;
int16_t door_get_key();
int16_t door_key_waiting();
// A line of text: Backspace or DEL erases, Enter ends it; terminal keys are dropped.
char* door_input_line(char* buffer, int16_t size);
int16_t local_key_waiting();
// The caller's side alone, for a loop that must know which side a key came from (chat): the
// caller's next key, or -1 when none is there, and whether one is. A CR LF or CR NUL is the
// CR alone here and everywhere the kit reads the caller.
int16_t caller_key();
int16_t caller_key_waiting();
void key_input_reset_for_tests();
void key_input_reset_for_tests();
