// The local ANSI emulation: draws on rows 1-23 of the sysop's screen what the caller's
// terminal shows, interpreting the cursor, erase and colour sequences the door uses.
#include "door/kit/console/local_ansi.h"

#include "door/kit/console/control_codes.h"
#include "door/kit/console/door_output.h"
#include "door/kit/console/screen.h"
#include "door/kit/console/status_line.h"
#include "door/kit/startup/door_state.h"
#include "pc/dos.h"

uint8_t escape_buffer[ESCAPE_BUFFER_SIZE];
int16_t escape_length = 0;
int16_t saved_row = 1;
int16_t saved_column = 1;

void local_ansi_reset_for_tests() {
    escape_length = 0;
    saved_row = 1;
    saved_column = 1;
}

namespace {

constexpr uint8_t ESC = ESCAPE;
constexpr int LAST_WINDOW_ROW = WINDOW_LAST_ROW;
constexpr int LAST_COLUMN = SCREEN_COLUMNS;
constexpr int MAX_ESCAPE_LENGTH = ESCAPE_BUFFER_SIZE - 1;

constexpr uint8_t ANSI_TO_PC_FOREGROUND[8] = {0, 4, 2, 6, 1, 5, 3, 7};
constexpr uint8_t ANSI_TO_PC_BACKGROUND[8] = {0x00, 0x40, 0x20, 0x60, 0x10, 0x50, 0x30, 0x70};

bool is_digit(int ch) { return ch >= '0' && ch <= '9'; }

int clamp(int value, int low, int high) { return value < low ? low : value > high ? high : value; }

void move_cursor_by(int rows, int columns) {
    cursor_goto(clamp(cursor_row() + rows, 1, LAST_WINDOW_ROW),
                clamp(cursor_column() + columns, 1, LAST_COLUMN));
}

void clear_door_window() {
    screen_fill(1, 1, LAST_WINDOW_ROW, LAST_COLUMN, ' ', 0x07);
    cursor_goto(1, 1);
}

// The cursor may have been left on the status rows (by console output, for instance); the
// emulation only ever writes in the door window, so it scrolls and comes back to row 23.
void bring_cursor_into_window() {
    if (cursor_row() <= LAST_WINDOW_ROW) return;
    screen_move(2, 1, LAST_WINDOW_ROW, LAST_COLUMN, 1, 1);
    screen_fill(LAST_WINDOW_ROW, 1, LAST_WINDOW_ROW, LAST_COLUMN, ' ', 0x07);
    screen_fill(STATUS_FIRST_ROW, 1, STATUS_LAST_ROW, LAST_COLUMN, ' ', 0x70);
    cursor_goto(LAST_WINDOW_ROW, 1);
    door_status_line();
}

void plain_character(uint8_t ch) {
    switch (ch) {
        case ESC:
            escape_buffer[0] = ESC;
            escape_length = 1;
            break;
        case BELL:
            pc::console_putc(BELL);   // the console sounds it; nothing is drawn
            break;
        case BACKSPACE:
        case DELETE:
            local_tty_putc(BACKSPACE);
            break;
        case TAB:
            do {
                local_tty_putc(' ');
            } while (cursor_column() % 8 != 1);
            break;
        case LINE_FEED:
            local_tty_putc(LINE_FEED);
            local_tty_putc(CARRIAGE_RETURN);
            break;
        case FORM_FEED:
            clear_door_window();
            break;
        default:
            local_tty_putc(ch);
            break;
    }
}

void after_escape(uint8_t ch) {
    if (ch == '[') {
        escape_buffer[1] = ch;
        escape_length = 2;
    } else if (ch == ESC) {
        local_tty_putc(ESC);   // the second ESC may start a sequence of its own
    } else {
        local_tty_putc(ESC);
        local_tty_putc(ch);
        escape_length = 0;
    }
}

// A final letter straight after ESC [.
void without_parameters(uint8_t ch) {
    escape_length = 0;
    switch (ch) {
        case 'A': move_cursor_by(-1, 0); break;
        case 'B': move_cursor_by(1, 0); break;
        case 'C': move_cursor_by(0, 1); break;
        case 'D': move_cursor_by(0, -1); break;
        case 'H':
        case 'F': cursor_goto(1, 1); break;
        case 'K':
            screen_fill(cursor_row(), cursor_column(), cursor_row(), LAST_COLUMN, ' ', 0x07);
            break;
        case 's':
            saved_row = static_cast<int16_t>(cursor_row());
            saved_column = static_cast<int16_t>(cursor_column());
            break;
        case 'u': cursor_goto(saved_row, saved_column); break;
        default:
            if (is_digit(ch)) {
                escape_buffer[2] = ch;
                escape_length = 3;
            }
            break;
    }
}

void position_cursor() {
    int16_t row = 0;
    int position = ansi_parse_number(2, &row);
    int column = 1;
    if (escape_buffer[position] == ';') {
        if (!is_digit(escape_buffer[position + 1])) return;
        int16_t value = 0;
        ansi_parse_number(position + 1, &value);
        column = value;
    }
    cursor_goto(clamp(row, 1, LAST_WINDOW_ROW), clamp(column, 1, LAST_COLUMN));
}

void select_graphic_rendition() {
    int position = 2;
    for (;;) {
        int16_t code = 0;
        position = ansi_parse_number(position, &code);
        int attribute = ansi_apply_sgr(
            door_state.current_background * 16 + door_state.current_foreground, code);
        door_state.current_background = static_cast<int16_t>(attribute / 16);
        door_state.current_foreground = static_cast<int16_t>(attribute % 16);
        if (escape_buffer[position] != ';') break;
        ++position;
    }
}

// The final letter of a sequence with parameters; the letter itself ends the last number.
void with_parameters(uint8_t final) {
    int16_t n = 0;
    ansi_parse_number(2, &n);
    switch (final) {
        case 'A': move_cursor_by(-n, 0); break;
        case 'B': move_cursor_by(n, 0); break;
        case 'C': move_cursor_by(0, n); break;
        case 'D': move_cursor_by(0, -n); break;
        case 'H':
        case 'F': position_cursor(); break;
        case 'J':
            if (n == 2) clear_door_window();
            break;
        case 'm': select_graphic_rendition(); break;
        case 'n':
            // A cursor report has no way back to a caller; it only goes to the saved place.
            if (n == 6) cursor_goto(saved_row, saved_column);
            break;
        default: break;
    }
}

void collecting_parameters(uint8_t ch) {
    escape_buffer[escape_length++] = ch;
    if (is_digit(ch) || ch == ';') {
        if (escape_length > MAX_ESCAPE_LENGTH) escape_length = 0;   // over-long: dropped
        return;
    }
    with_parameters(ch);
    escape_length = 0;
}

}  // namespace

void local_ansi_putc(int character) {
    const uint8_t ch = static_cast<uint8_t>(character);
    bring_cursor_into_window();
    if (escape_length == 0)
        plain_character(ch);
    else if (escape_length == 1)
        after_escape(ch);
    else if (escape_length == 2)
        without_parameters(ch);
    else
        collecting_parameters(ch);
}

void local_ansi_puts(const char* text) {
    if (text == nullptr) return;
    while (*text != '\0') local_ansi_putc(static_cast<uint8_t>(*text++));
}

void local_ansi_colour(int foreground, int background) {
    char sequence[15];
    local_ansi_puts(attribute_to_ansi(foreground | (background * 16), sequence));
}

// Digits accumulate in 16 bits and wrap, as the numbers of a sequence always have.
int ansi_parse_number(int position, int16_t* value) {
    uint16_t number = 0;
    while (position < ESCAPE_BUFFER_SIZE && is_digit(escape_buffer[position])) {
        number = static_cast<uint16_t>(number * 10 + (escape_buffer[position] - '0'));
        ++position;
    }
    *value = static_cast<int16_t>(number);
    return position;
}

int ansi_apply_sgr(int attribute, int code) {
    if (code == 0) return 0x07;
    if (code == 1) return attribute | 0x08;
    if (code == 5) return attribute | 0x80;
    if (code >= 30 && code <= 37) return (attribute & 0xF8) | ANSI_TO_PC_FOREGROUND[code - 30];
    if (code >= 40 && code <= 47) return (attribute & 0x8F) | ANSI_TO_PC_BACKGROUND[code - 40];
    return attribute;
}
