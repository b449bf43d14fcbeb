// Keys from the sysop's keyboard and the caller, within the caller's limits.
#pragma once
#include <cstdint>
#include <optional>

#include "door/kit/serial/caller_limits.h"

// 0-255 for a received byte or an ordinary local key (a caller's terminal key, its whole
// sequence, is one ESC); 256 + scan code for an extended local key that the sysop keys did not
// take. May end the program (carrier, inactivity, time).
inline constexpr int FIRST_EXTENDED_KEY = 256;
int16_t door_get_key();
int16_t door_key_waiting();
// A line of text: Backspace or DEL erases, Enter (CR or LF) ends it; terminal keys and other
// control keys are dropped, neither echoed nor stored.
char* door_input_line(char* buffer, int16_t size);
int16_t local_key_waiting();
// The caller's side alone, for a loop that must know which side a key came from (chat): the
// caller's next key, or -1 while none is there whole, and whether one is. Here and everywhere
// the kit reads the caller, a CR LF or CR NUL is the CR alone, and the sequence his terminal
// sends for one of its keys (an arrow, F1) is one ESC, given once the sequence is over.
int16_t caller_key();
int16_t caller_key_waiting();
void key_input_reset_for_tests();
void key_input_reset_for_tests();
