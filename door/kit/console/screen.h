// The sysop's screen: text video memory, the BIOS cursor and keyboard, pop-up windows.
// Rows and columns count from 1, row first.
#pragma once
#include <cstdint>

// The text screen: 25 rows of 80 columns. The door writes in its window, rows 1-23; the
// status line takes rows 24 and 25, which never scroll.
inline constexpr int SCREEN_ROWS = 25;
inline constexpr int SCREEN_COLUMNS = 80;
inline constexpr int WINDOW_LAST_ROW = 23;
inline constexpr int STATUS_FIRST_ROW = 24;
inline constexpr int STATUS_LAST_ROW = SCREEN_ROWS;
// A repaint of the window stops at this column of its last row, so that neither screen scrolls.
inline constexpr int REPAINT_LAST_COLUMN = 78;
// The whole screen as screen_save keeps it: character and attribute for every cell.
inline constexpr int SCREEN_SAVE_SIZE = SCREEN_ROWS * SCREEN_COLUMNS * 2;

extern uint16_t screen_segment;
extern int16_t direct_write;
void video_memory_reset_for_tests();  // the values above at program start

// The cursor's start and end scan lines as the BIOS had them at the first hide or show;
// both -1 until then.
struct CursorShape {
    int16_t start, end;
};
extern CursorShape cursor_shape;
void cursor_reset_for_tests();

void screen_init();
void screen_fill(int top, int left, int bottom, int right, int character, int attribute);
void screen_put_cell(int row, int column, int character, int attribute);
void screen_save(int top, int left, int bottom, int right, uint8_t* buffer);
void screen_restore(int top, int left, int bottom, int right, const uint8_t* buffer);
void screen_move(int top, int left, int bottom, int right, int dest_top, int dest_left);
void screen_put_text(int row, int column, const char* text);
void screen_put_text_centred(int row, int column, const char* text);
int screen_get_key();
void cursor_goto(int row, int column);
int cursor_row();
int cursor_column();
int cursor_is_visible();
void cursor_hide();
void cursor_show();
void cursor_set_shape(int start_line, int end_line);
int screen_is_colour();
int local_tty_putc(int ch);
void screen_draw_box(int top, int left, int bottom, int right, int style, int attribute);
void window_paint(int top, int left, int bottom, int right, int attribute, int style);

struct Window {
    int16_t top, left, bottom, right;
    int16_t attribute;
    int16_t style;
    uint8_t* saved_cells;
    int16_t cursor_row, cursor_column;
    int16_t cursor_visible;
};
Window* window_open(int top, int left, int bottom, int right, int attribute, int style = 0);
Window* window_close(Window* window);
