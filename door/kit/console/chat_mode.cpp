// Chat mode: the split screen for an ANSI caller, the line chat otherwise, and the word wrap
// of both.
#include "door/kit/console/chat_mode.h"

#include <cstring>

#include "door/kit/console/control_codes.h"
#include "door/kit/console/door_output.h"
#include "door/kit/console/screen.h"
#include "door/kit/console/status_line.h"
#include "door/kit/serial/door_time.h"
#include "door/kit/serial/key_input.h"
#include "door/kit/serial/multitasker.h"
#include "door/kit/startup/door_state.h"

uint8_t chat_screen[CHAT_SCREEN_SIZE];
uint8_t chat_rows[CHAT_ROWS_SIZE];
ChatSaved chat_saved = {1, 1, 7, 0};
ChatPosition chat_position[2] = {{1, 1}, {12, 1}};
int16_t chat_last_side = ChatSysop;

void chat_mode_reset_for_tests() {
    chat_saved = {1, 1, 7, 0};
    chat_position[ChatSysop] = {1, 1};
    chat_position[ChatCaller] = {12, 1};
    chat_last_side = ChatSysop;
}

namespace {

constexpr int DOUBLE_LINE = 205;
constexpr int COLUMNS = SCREEN_COLUMNS;
constexpr int DIVIDER_ROW = 11;
constexpr int TITLE_COLUMN = 33;
constexpr int DIVIDER_COLOUR = 14;
constexpr int TITLE_COLOUR = 10;
constexpr int HALF_ROWS = 10;
constexpr int KEPT_ROWS = 4;

struct Half {
    int colour;
    int first_row;
};
constexpr Half HALVES[2] = {{15, 1}, {11, 12}};

// The side's next row, scrolling its half when the row would leave it.
void next_line(int side) {
    const Half& half = HALVES[side];
    ChatPosition& at = chat_position[side];
    ++at.row;
    at.column = 1;
    if (at.row == half.first_row + HALF_ROWS) {
        chat_scroll_half(half.colour);
        at.row = static_cast<int16_t>(half.first_row + KEPT_ROWS);
    }
    door_goto(at.column, at.row);
}

// What a repaint of the window covers.
bool repainted(int row, int column) {
    return row < WINDOW_LAST_ROW || column <= REPAINT_LAST_COLUMN;
}

}  // namespace

void chat_start() {
    door_state.chat_active = 1;
    chat_saved = {static_cast<int16_t>(cursor_column()), static_cast<int16_t>(cursor_row()),
                  static_cast<int16_t>(door_current_foreground()),
                  static_cast<int16_t>(door_current_background())};
    screen_save(1, 1, SCREEN_ROWS, SCREEN_COLUMNS, chat_screen);
    chat_position[ChatSysop] = {static_cast<int16_t>(HALVES[ChatSysop].first_row), 1};
    chat_position[ChatCaller] = {static_cast<int16_t>(HALVES[ChatCaller].first_row), 1};
    chat_last_side = ChatSysop;
}

void chat_split_open() {
    // A form feed clears a board's ANSI terminal, but the terminals of telnet clients ignore it
    // and the chat would be drawn over the old screen.
    door_clear_screen();
    door_goto(1, DIVIDER_ROW);
    door_set_colour(DIVIDER_COLOUR, 0);
    for (int column = 1; column <= COLUMNS; ++column) door_putc(DOUBLE_LINE);
    door_goto(TITLE_COLUMN, DIVIDER_ROW);
    door_putc('[');
    door_set_colour(TITLE_COLOUR, 0);
    door_puts(" Chat Mode ");
    door_set_colour(DIVIDER_COLOUR, 0);
    door_putc(']');
    door_goto(1, HALVES[ChatSysop].first_row);
    door_set_colour(HALVES[ChatSysop].colour, 0);
}

int chat_split_key(int side, int key) {
    if (key == FORM_FEED || (side == ChatSysop && key == 0)) return 0;
    const Half& half = HALVES[side];
    ChatPosition& at = chat_position[side];
    if (chat_last_side != side) {
        chat_last_side = static_cast<int16_t>(side);
        door_set_colour(half.colour, 0);
        door_goto(at.column, at.row);
    }
    if (side == ChatSysop && key == ESCAPE) return 1;   // the caller's ESC is only a character

    if (key == CARRIAGE_RETURN || (key == ' ' && at.column == CHAT_LINE_LENGTH)) {
        next_line(side);
    } else if (key == BACKSPACE) {
        if (at.column != 1) {
            door_puts("\b \b");
            --at.column;
        }
    } else if (at.column < COLUMNS) {
        door_putc(key);
        ++at.column;
    } else {
        // 79 characters on the line: the word being typed goes on with the key on the next.
        screen_save(at.row, 1, at.row, COLUMNS, chat_rows);
        char line[CHAT_LINE_LENGTH + 1];
        for (int i = 0; i < CHAT_LINE_LENGTH; ++i) line[i] = static_cast<char>(chat_rows[i * 2]);
        line[CHAT_LINE_LENGTH] = '\0';
        char carry[CHAT_LINE_LENGTH + 1];
        chat_carry_word(line, carry, key);
        next_line(side);
        door_puts(carry);
        at.column = static_cast<int16_t>(std::strlen(carry) + 1);
    }
    return 0;
}

void chat_carry_word(const char* line, char* carry, int key) {
    carry[0] = '\0';
    if (key == ' ') return;
    int space = CHAT_LINE_LENGTH;
    while (space >= 1 && line[space - 1] != ' ') --space;
    if (space == 0) {
        door_printf("\n");
        carry[0] = static_cast<char>(key);
        carry[1] = '\0';
        return;
    }
    // Erases the word and the space before it; the cursor ends on the space's column.
    for (int column = space; column <= CHAT_LINE_LENGTH; ++column) door_puts("\b \b");
    int length = 0;
    for (int column = space + 1; column <= CHAT_LINE_LENGTH; ++column)
        carry[length++] = line[column - 1];
    carry[length++] = static_cast<char>(key);
    carry[length] = '\0';
}

void chat_scroll_half(int colour) {
    const Half& half = colour == HALVES[ChatCaller].colour ? HALVES[ChatCaller]
                                                            : HALVES[ChatSysop];
    const int first_kept = half.first_row + HALF_ROWS - KEPT_ROWS;
    screen_save(first_kept, 1, first_kept + KEPT_ROWS - 1, COLUMNS, chat_rows);
    door_goto(1, half.first_row);
    for (int row = 0; row < HALF_ROWS; ++row) door_puts("\x1b[K\n");
    door_goto(1, half.first_row);
    door_set_colour(half.colour, 0);
    // Without line ends: both screens wrap after column 80.
    for (int cell = 0; cell < KEPT_ROWS * COLUMNS; ++cell) door_putc(chat_rows[cell * 2]);
}

void chat_split_close() {
    door_state.chat_active = 0;
    door_set_colour(chat_saved.foreground, chat_saved.background);
    door_clear_screen();
    door_repaint_window(chat_screen, true);
    door_set_colour(chat_saved.foreground, chat_saved.background);
    door_puts(" \b");
    door_goto(chat_saved.column, chat_saved.row);
}

void chat_line_open() { door_printf("\nChat mode entered..........\n"); }

int chat_line_key(int side, int key) {
    if (side == ChatSysop) {
        if (key == 0) return 0;
        if (key == ESCAPE) return 1;
    }
    if (key == BACKSPACE)
        door_puts("\b \b");
    else if (key == CARRIAGE_RETURN)
        door_printf("\n\n");
    else if (key == ' ')
        door_putc(key);
    else
        chat_wrap_putc(key);   // the caller's ESC too
    return 0;
}

void chat_wrap_putc(int key) {
    if (cursor_column() != COLUMNS) {
        door_putc(key);
        return;
    }
    const int row = cursor_row();
    screen_save(row, 1, row, CHAT_LINE_LENGTH, chat_rows);
    int space = CHAT_LINE_LENGTH;
    while (space >= 2 && chat_rows[(space - 1) * 2] != ' ') --space;
    if (space < 2) {
        door_putc(key);   // lands in column 80; both screens wrap
        return;
    }
    for (int i = 0; i < CHAT_LINE_LENGTH - space; ++i) door_puts("\b \b");
    // A space in column 79 leaves nothing to carry, and the cursor in column 80: a blank there
    // would wrap the local screen before the line end and leave an empty line.
    door_printf(space < CHAT_LINE_LENGTH ? " \n" : "\n");
    for (int column = space + 1; column <= CHAT_LINE_LENGTH; ++column)
        door_putc(chat_rows[(column - 1) * 2]);
    door_putc(key);
}

void chat_line_close() {
    door_state.chat_active = 0;
    door_printf("\nChat mode ended..........\n");
    door_delay_ms(1000);
    door_clear_screen();
    // The old characters up to the cell the cursor was on, which is then blanked and keeps
    // the cursor.
    int last_row = chat_saved.row;
    int last_column = chat_saved.column;
    if (!repainted(last_row, last_column) || last_row > WINDOW_LAST_ROW) {
        last_row = WINDOW_LAST_ROW;
        last_column = REPAINT_LAST_COLUMN;
    }
    door_repaint_cells(chat_screen, last_row, last_column, false);
    door_puts("\b \b");
}

namespace {

// Enter as a lone LF is Enter here too.
int enter_as_cr(int key) { return key == LINE_FEED ? CARRIAGE_RETURN : key; }

// The sysop's next key for chat: 0 when it was a sysop command (carried out) or an extended
// key chat has no use for (an arrow, F1), which would otherwise show as its scan code.
int sysop_chat_key() {
    const int key = door_sysop_key();
    return key >= FIRST_EXTENDED_KEY ? 0 : enter_as_cr(key);
}

// The caller's next key for chat, or -1 when none is there. Backspace as BS or DEL, as at a
// typed line; his ESC, which is also what each of his terminal's keys (arrows, F1) reads as, is
// dropped, since it would otherwise move the cursor on both screens away from where chat writes.
int caller_chat_key() {
    const int key = caller_key();
    if (key < 0 || key == ESCAPE) return -1;
    return key == DELETE ? BACKSPACE : enter_as_cr(key);
}

}  // namespace

void door_chat() {
    chat_start();
    // Each key is read from its own side, so that neither is taken for the other's: a local key
    // that comes while the caller's byte is taken stays the sysop's (his ESC above all).
    if (door_state.ansi_enabled) {
        chat_split_open();
        for (;;) {
            door_end_if_carrier_lost();
            if (local_key_waiting()) {
                if (chat_split_key(ChatSysop, sysop_chat_key())) break;
            } else if (const int key = caller_chat_key(); key >= 0) {
                chat_split_key(ChatCaller, key);
            } else {
                release_time_slice();
            }
        }
        chat_split_close();
        return;
    }
    chat_line_open();
    for (;;) {
        door_end_if_carrier_lost();
        bool idle = true;
        if (local_key_waiting()) {
            idle = false;
            if (chat_line_key(ChatSysop, sysop_chat_key())) break;
        }
        if (const int key = caller_chat_key(); key >= 0) {
            idle = false;
            chat_line_key(ChatCaller, key);
        }
        if (idle) release_time_slice();
    }
    chat_line_close();
}
