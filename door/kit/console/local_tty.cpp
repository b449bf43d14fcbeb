// The teletype writer of the local emulation: one character at the BIOS cursor, with
// backspace, line feed, carriage return, wrap at column 80 and scrolling of rows 1-23.
#include "door/kit/console/control_codes.h"
#include "door/kit/console/screen.h"
#include "door/kit/startup/door_state.h"

namespace {

constexpr int LAST_WINDOW_ROW = WINDOW_LAST_ROW;
constexpr int LAST_COLUMN = SCREEN_COLUMNS;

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
        case BACKSPACE:
            if (column != 1)
                cursor_goto(row, column - 1);
            else if (row != 1)
                cursor_goto(row - 1, LAST_COLUMN);
            break;
        case LINE_FEED:
            if (row < LAST_WINDOW_ROW)
                cursor_goto(row + 1, column);
            else if (row == LAST_WINDOW_ROW)
                scroll_door_window();
            else if (row < STATUS_LAST_ROW)   // the status rows never scroll
                cursor_goto(row + 1, column);
            break;
        case CARRIAGE_RETURN:
            cursor_goto(row, 1);
            break;
        default:
            screen_put_cell(row, column, ch,
                            door_state.current_background * 16 + door_state.current_foreground);
            if (column >= LAST_COLUMN) {
                local_tty_putc(CARRIAGE_RETURN);
                local_tty_putc(LINE_FEED);
            } else {
                cursor_goto(row, column + 1);
            }
            break;
    }
    return ch;
}
