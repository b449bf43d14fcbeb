// The 80 x 25 colour text screen that the console writes into: cells of a code page 437 byte
// and a colour, a text window with its own text position, wrapping and the cursor's state.
// The terminal (or a test) only looks at it; every effect of the console operations is here.
#pragma once

#include <array>
#include <cstdint>
#include <string>

struct ScreenCell {
    uint8_t glyph = ' ';   // code page 437
    uint8_t colour = 7;    // 0-15 on black
};

class ScreenModel {
public:
    static constexpr int ROWS = 25;
    static constexpr int COLS = 80;

    void clear_screen();
    void set_window(int top, int left, int bottom, int right);
    void set_position(int row, int col);      // inside the window, from 1
    void set_colour(int colour) { colour_ = static_cast<uint8_t>(colour & 15); }
    void write_glyph(uint8_t glyph);          // any byte, shown as its glyph
    void line_end();                          // column 1 of the next row, scrolling at the bottom
    void back_space();                        // one column back, over a wrap to the row above
    void blank_here();                        // a blank at the text position, which stays
    void set_wrap(bool on) { wrap_ = on; }
    void show_cursor(bool on) { cursor_visible_ = on; }

    // Screen coordinates from 1.
    const ScreenCell& cell(int row, int col) const { return cells_[row - 1][col - 1]; }
    int cursor_row() const { return window_.top + row_ - 1; }
    // The column the cursor is shown in: with wrapping off the text position may have
    // passed the window's right edge, and the cursor waits at the edge.
    int cursor_col() const;
    bool cursor_visible() const { return cursor_visible_; }
    int colour() const { return colour_; }
    bool wrap() const { return wrap_; }

    // Window-relative text position, from 1.
    int row() const { return row_; }
    int col() const { return col_; }
    int window_top() const { return window_.top; }
    int window_left() const { return window_.left; }
    int window_bottom() const { return window_.bottom; }
    int window_right() const { return window_.right; }

    // A screen row as UTF-8 text with its trailing blanks removed.
    std::string row_text(int row) const;

private:
    struct Window {
        int top = 1, left = 1, bottom = ROWS, right = COLS;
        int height() const { return bottom - top + 1; }
        int width() const { return right - left + 1; }
    };
    void next_row();
    void scroll_window();

    std::array<std::array<ScreenCell, COLS>, ROWS> cells_{};
    Window window_;
    int row_ = 1;
    int col_ = 1;
    uint8_t colour_ = 7;
    bool wrap_ = false;
    bool cursor_visible_ = true;
};
