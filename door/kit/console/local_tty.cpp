// The teletype writer of the local emulation: one character at the BIOS cursor, with
// backspace, line feed, carriage return, wrap at column 80 and scrolling of rows 1-23.
#include "door/kit/console/screen.h"
#include "door/kit/startup/door_state.h"

namespace {

constexpr int LAST_WINDOW_ROW = 23;
constexpr int LAST_COLUMN = 80;

void scroll_door_window() {
    screen_move(2, 1, LAST_WINDOW_ROW, LAST_COLUMN, 1, 1);
    screen_fill(LAST_WINDOW_ROW, 1, LAST_WINDOW_ROW, LAST_COLUMN, ' ', 0x07);
}

}  // namespace

int local_tty_putc(int ch) {
    ch &= 0xFF;
    const int row = cursor_row();
    const int column = cursor_column();
    switch (ch) {
        case 8:
            if (column != 1)
                cursor_goto(row, column - 1);
            else if (row != 1)
                cursor_goto(row - 1, LAST_COLUMN);
            break;
        case 10:
            if (row < LAST_WINDOW_ROW)
                cursor_goto(row + 1, column);
            else if (row == LAST_WINDOW_ROW)
                scroll_door_window();
            else if (row < 25)   // the status rows never scroll
                cursor_goto(row + 1, column);
            break;
        case 13:
            cursor_goto(row, 1);
            break;
        default:
            screen_put_cell(row, column, ch,
                            door_state.current_background * 16 + door_state.current_foreground);
            if (column >= LAST_COLUMN) {
                local_tty_putc(13);
                local_tty_putc(10);
            } else {
                cursor_goto(row, column + 1);
            }
            break;
    }
    return ch;
}
