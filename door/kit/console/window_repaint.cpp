// The door's window painted again from a saved screen, after a shell or chat drew over it.
#include "door/kit/console/door_output.h"
#include "door/kit/console/screen.h"

void door_repaint_window(const uint8_t* saved_screen, bool with_colour) {
    int previous = 0;
    char sequence[15];
    for (int row = 1; row <= WINDOW_LAST_ROW; ++row) {
        const int last_column = row == WINDOW_LAST_ROW ? REPAINT_LAST_COLUMN : SCREEN_COLUMNS;
        for (int column = 1; column <= last_column; ++column) {
            const uint8_t* cell = &saved_screen[((row - 1) * SCREEN_COLUMNS + (column - 1)) * 2];
            if (with_colour && cell[1] != previous) {
                door_puts(attribute_to_ansi(cell[1], sequence));
                previous = cell[1];
            }
            door_putc(cell[0]);
        }
    }
}
