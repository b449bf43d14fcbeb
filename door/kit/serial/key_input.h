// Keys from the sysop's keyboard and the caller, within the caller's limits.
#pragma once
#include <cstdint>

// 0-255 for a received byte or an ordinary local key; 256 + scan code for an extended local
// key that the sysop keys did not take. May end the program (carrier, inactivity, time).
int16_t door_get_key();
int16_t door_key_waiting();
char* door_input_line(char* buffer, int16_t size);
int16_t local_key_waiting();
