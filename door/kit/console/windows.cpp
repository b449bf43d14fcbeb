// Frames and pop-up windows that save and give back what lies under them.
#include <cstdlib>

#include "door/kit/console/screen.h"
#include "pc/dos.h"

namespace {

struct BoxPieces {
    uint8_t top_left, horizontal, top_right, vertical, bottom_left, bottom_right;
};
constexpr BoxPieces DOUBLE_LINES = {201, 205, 187, 186, 200, 188};
constexpr BoxPieces SINGLE_LINES = {218, 196, 191, 179, 192, 217};

bool valid_rectangle(int top, int left, int bottom, int right) {
    return top >= 1 && left >= 1 && bottom <= SCREEN_ROWS && right <= SCREEN_COLUMNS && top <= bottom &&
           left <= right;
}

[[noreturn]] void out_of_memory() {
    pc::console_puts("Not enough memory to open window\n");
    std::exit(1);
}

}  // namespace

// A frame needs two rows and two columns; anything smaller is left alone.
void screen_draw_box(int top, int left, int bottom, int right, int style, int attribute) {
    if (!valid_rectangle(top, left, bottom, right) || bottom - top < 1 || right - left < 1)
        return;
    const BoxPieces& box = style == 0 ? DOUBLE_LINES : SINGLE_LINES;
    screen_put_cell(top, left, box.top_left, attribute);
    for (int column = left + 1; column < right; ++column)
        screen_put_cell(top, column, box.horizontal, attribute);
    screen_put_cell(top, right, box.top_right, attribute);
    for (int row = top + 1; row < bottom; ++row) screen_put_cell(row, left, box.vertical, attribute);
    for (int row = top + 1; row < bottom; ++row)
        screen_put_cell(row, right, box.vertical, attribute);
    screen_put_cell(bottom, left, box.bottom_left, attribute);
    for (int column = left + 1; column < right; ++column)
        screen_put_cell(bottom, column, box.horizontal, attribute);
    screen_put_cell(bottom, right, box.bottom_right, attribute);
}

// Style 2 is a window without a frame; 0 has double lines, 1 and 3 single lines.
void window_paint(int top, int left, int bottom, int right, int attribute, int style) {
    screen_fill(top, left, bottom, right, ' ', attribute);
    if ((style & 3) != 2) screen_draw_box(top, left, bottom, right, style & 3, attribute);
}

// A rectangle that does not lie on the screen opens no window: the result is null, which
// window_close takes as well.
Window* window_open(int top, int left, int bottom, int right, int attribute, int style) {
    if (!valid_rectangle(top, left, bottom, right)) return nullptr;
    auto* window = static_cast<Window*>(std::malloc(sizeof(Window)));
    if (window == nullptr) out_of_memory();
    window->top = static_cast<int16_t>(top);
    window->left = static_cast<int16_t>(left);
    window->bottom = static_cast<int16_t>(bottom);
    window->right = static_cast<int16_t>(right);
    window->attribute = static_cast<int16_t>(attribute);
    window->style = static_cast<int16_t>(attribute != 0 ? style : 0);

    const std::size_t bytes = static_cast<std::size_t>(right - left + 1) * (bottom - top + 1) * 2;
    window->saved_cells = static_cast<uint8_t*>(std::malloc(bytes));
    if (window->saved_cells == nullptr) {
        std::free(window);
        out_of_memory();
    }
    screen_save(top, left, bottom, right, window->saved_cells);
    if (attribute != 0) window_paint(top, left, bottom, right, attribute, style);

    window->cursor_row = static_cast<int16_t>(cursor_row());
    window->cursor_column = static_cast<int16_t>(cursor_column());
    window->cursor_visible = static_cast<int16_t>(cursor_is_visible());
    if (window->cursor_visible) cursor_hide();
    cursor_goto(top, left);
    return window;
}

Window* window_close(Window* window) {
    if (window == nullptr) return nullptr;
    screen_restore(window->top, window->left, window->bottom, window->right,
                   window->saved_cells);
    cursor_goto(window->cursor_row, window->cursor_column);
    if (window->cursor_visible) cursor_show();
    std::free(window->saved_cells);
    std::free(window);
    return nullptr;
}
