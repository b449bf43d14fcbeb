// Output to both screens: the sysop's through the local ANSI emulation, the caller's through
// the serial line.
#pragma once
#include <cstdint>

void door_putc(int ch);
void door_puts(const char* text);
int door_printf(const char* format, ...) __attribute__((format(printf, 1, 2)));
void door_set_colour(int foreground, int background);
int door_current_foreground();
int door_current_background();
void door_clear_screen();
void door_goto(int column, int row);   // column first
char* attribute_to_ansi(int attribute, char* out);   // out: at least 15 bytes

// The door's window (rows 1-23) of a whole saved screen (SCREEN_SAVE_SIZE bytes) again on
// both screens, from the home position, with a colour sequence wherever the attribute
// changes when with_colour is set. Row 23 stops at column 78, so that neither screen scrolls.
void door_repaint_window(const uint8_t* saved_screen, bool with_colour);
// The same from row 1, column 1 up to and including the cell at last_row, last_column (in the
// window, and not row 23's last two columns). Without colour the characters take the current one.
void door_repaint_cells(const uint8_t* saved_screen, int last_row, int last_column,
                        bool with_colour);
