// Output to both screens: the sysop's through the local ANSI emulation, the caller's through
// the serial line.
#pragma once

void door_putc(int ch);
void door_puts(const char* text);
int door_printf(const char* format, ...) __attribute__((format(printf, 1, 2)));
void door_set_colour(int foreground, int background);
int door_current_foreground();
int door_current_background();
void door_clear_screen();
void door_goto(int column, int row);   // column first
char* attribute_to_ansi(int attribute, char* out);   // out: at least 15 bytes
