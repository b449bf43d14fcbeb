// The local ANSI emulation: draws what the door writes on rows 1-23 of the sysop's screen.
#pragma once
#include <cstdint>

// The sequence being collected: ESC, "[", parameter characters, the final letter. Its length
// is the parser's state: 0 none, 1 ESC seen, 2 ESC [ seen, 3 or more parameters seen.
inline constexpr int ESCAPE_BUFFER_SIZE = 257;
extern uint8_t escape_buffer[ESCAPE_BUFFER_SIZE];
extern int16_t escape_length;
// The position stored by ESC [s.
extern int16_t saved_row;
extern int16_t saved_column;
void local_ansi_reset_for_tests();  // the values above at program start

void local_ansi_putc(int ch);
void local_ansi_puts(const char* text);
void local_ansi_colour(int foreground, int background);
int ansi_parse_number(int position, int16_t* value);
int ansi_apply_sgr(int attribute, int code);
