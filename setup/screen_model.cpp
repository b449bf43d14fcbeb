#include "setup/screen_model.h"

#include <algorithm>

#include "setup/cp437.h"

void ScreenModel::clear_screen() {
    for (auto& line : cells_) line.fill(ScreenCell{' ', colour_});
    row_ = 1;
    col_ = 1;
}

void ScreenModel::set_window(int top, int left, int bottom, int right) {
    top = std::clamp(top, 1, ROWS);
    bottom = std::clamp(bottom, top, ROWS);
    left = std::clamp(left, 1, COLS);
    right = std::clamp(right, left, COLS);
    window_ = Window{top, left, bottom, right};
    row_ = 1;
    col_ = 1;
}

void ScreenModel::set_position(int row, int col) {
    row_ = std::clamp(row, 1, window_.height());
    col_ = std::clamp(col, 1, window_.width());
}

void ScreenModel::write_glyph(uint8_t glyph) {
    if (col_ > window_.width()) return;  // wrapping is off: past the edge nothing shows
    cells_[window_.top + row_ - 2][window_.left + col_ - 2] = ScreenCell{glyph, colour_};
    ++col_;
    if (col_ > window_.width() && wrap_) {
        col_ = 1;
        next_row();
    }
}

void ScreenModel::line_end() {
    col_ = 1;
    next_row();
}

void ScreenModel::back_space() {
    if (col_ > 1) {
        col_ = std::min(col_ - 1, window_.width());
    } else if (row_ > 1) {
        --row_;
        col_ = window_.width();
    }
}

void ScreenModel::blank_here() {
    if (col_ > window_.width()) return;
    cells_[window_.top + row_ - 2][window_.left + col_ - 2] = ScreenCell{' ', colour_};
}

int ScreenModel::cursor_col() const { return window_.left + std::min(col_, window_.width()) - 1; }

void ScreenModel::next_row() {
    if (row_ < window_.height()) {
        ++row_;
    } else {
        scroll_window();
    }
}

void ScreenModel::scroll_window() {
    for (int row = window_.top; row < window_.bottom; ++row) {
        std::copy(cells_[row].begin() + window_.left - 1, cells_[row].begin() + window_.right,
                  cells_[row - 1].begin() + window_.left - 1);
    }
    std::fill(cells_[window_.bottom - 1].begin() + window_.left - 1,
              cells_[window_.bottom - 1].begin() + window_.right, ScreenCell{' ', colour_});
}

std::string ScreenModel::row_text(int row) const {
    std::string out;
    for (const ScreenCell& cell : cells_[row - 1]) append_utf8(out, cp437_to_unicode(cell.glyph));
    while (!out.empty() && out.back() == ' ') out.pop_back();
    return out;
}
