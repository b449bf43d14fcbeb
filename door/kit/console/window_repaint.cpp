// The door's window painted again from a saved screen, after a shell or chat drew over it.
// The sysop's screen gets the saved cells back as cells; only the caller's terminal is sent
// text, so that nothing saved is read again as a control or an escape sequence.
#include "door/kit/console/door_output.h"
#include "door/kit/console/screen.h"
#include "door/kit/serial/serial_port.h"
#include "door/kit/startup/door_state.h"

namespace {

constexpr int DELETE_CHARACTER = 0x7F;

// A cell the caller's terminal would act on instead of drawing (a stray ESC, a NUL that shifts
// the row) goes as a blank; the door itself draws no such character.
uint8_t caller_glyph(uint8_t character) {
    return character < 0x20 || character == DELETE_CHARACTER ? ' ' : character;
}

}  // namespace

void door_repaint_cells(const uint8_t* saved_screen, int last_row, int last_column,
                        bool with_colour) {
    const bool to_caller = door_state.connect_speed != 0 && com_carrier();
    const int current = door_state.current_background * 16 + door_state.current_foreground;
    int previous = 0;
    bool coloured = false;
    char sequence[15];
    for (int row = 1; row <= last_row; ++row) {
        const int end = row == last_row ? last_column : SCREEN_COLUMNS;
        for (int column = 1; column <= end; ++column) {
            const uint8_t* cell = &saved_screen[((row - 1) * SCREEN_COLUMNS + (column - 1)) * 2];
            if (with_colour && cell[1] != previous) {
                previous = cell[1];
                coloured = true;
                if (to_caller) com_send_string(attribute_to_ansi(previous, sequence));
            }
            screen_put_cell(row, column, cell[0], with_colour ? cell[1] : current);
            if (to_caller) com_write_byte(caller_glyph(cell[0]));
        }
    }
    // Both screens as the caller's terminal is left: the cursor past the last cell, in the
    // last colour sent.
    if (last_column >= SCREEN_COLUMNS)
        cursor_goto(last_row + 1, 1);
    else
        cursor_goto(last_row, last_column + 1);
    if (coloured) {
        door_state.current_foreground = static_cast<int16_t>(previous % 16);
        door_state.current_background = static_cast<int16_t>(previous / 16);
    }
}

void door_repaint_window(const uint8_t* saved_screen, bool with_colour) {
    door_repaint_cells(saved_screen, WINDOW_LAST_ROW, REPAINT_LAST_COLUMN, with_colour);
}
