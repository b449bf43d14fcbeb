// The local ANSI emulation: draws what the door writes on rows 1-23 of the sysop's screen.
#pragma once
#include <cstdint>

void local_ansi_putc(int ch);
void local_ansi_puts(const char* text);
void local_ansi_colour(int foreground, int background);
int ansi_parse_number(int position, int16_t* value);
int ansi_apply_sgr(int attribute, int code);
