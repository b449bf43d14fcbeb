// Chat between the sysop and the caller, started by F10. A caller with ANSI gets a split
// screen (the sysop types in rows 1-10, the caller in rows 12-21, each half scrolling on its
// own); without ANSI both type in turn on one running text. Both wrap words at the end of a
// line. Only the sysop's ESC ends chat, and puts back what the screens showed before.
#pragma once
#include <cstdint>

#include "door/kit/console/screen.h"

inline constexpr int CHAT_SCREEN_SIZE = SCREEN_SAVE_SIZE;           // the whole local screen
inline constexpr int CHAT_ROWS_SIZE = 4 * SCREEN_COLUMNS * 2;       // four rows of cells
inline constexpr int CHAT_LINE_LENGTH = SCREEN_COLUMNS - 1;         // characters on a full chat line

extern uint8_t chat_screen[CHAT_SCREEN_SIZE];
extern uint8_t chat_rows[CHAT_ROWS_SIZE];

// The cursor and colour when chat began, put back at its end.
struct ChatSaved {
    int16_t column, row;
    int16_t foreground, background;
};
extern ChatSaved chat_saved;

// The split screen's two sides, and where each one's next character goes.
enum ChatSide : int16_t { ChatSysop = 0, ChatCaller = 1 };
struct ChatPosition {
    int16_t row, column;
};
extern ChatPosition chat_position[2];
extern int16_t chat_last_side;   // the side whose colour and cursor are in force
void chat_mode_reset_for_tests();  // the values above at program start

void door_chat();
// Clears the half and brings its last four rows back on its first four, in the side's
// colour: 15 for the sysop's half, 11 for the caller's.
void chat_scroll_half(int colour);
// line: the 79 characters of a full line; carry (room for 80): what goes on the next line.
// Erases the last word from the screen when it moves.
void chat_carry_word(const char* line, char* carry, int key);
// The line chat's writer: a key at column 80 takes the last word with it to the next line.
void chat_wrap_putc(int key);

// The steps door_chat is made of. door_chat reads the keys; these take one key for one side,
// so that tests can play both sides in the order they choose.
void chat_start();                       // chat_active, the saved cursor and colour, the copy
void chat_split_open();
int chat_split_key(int side, int key);   // 1 when it was the sysop's ESC, which ends chat
void chat_split_close();
void chat_line_open();
int chat_line_key(int side, int key);    // 1 when it was the sysop's ESC, which ends chat
void chat_line_close();
