#include "tests/support/terminal_model.h"

#include <vterm.h>

#include <algorithm>

#include "pc/host/util/cp437.h"

namespace test_support {

TerminalModel::TerminalModel(int rows, int cols, Charset charset) : rows_(rows), cols_(cols), charset_(charset) {
    vterm_ = vterm_new(rows_, cols_);
    vterm_set_utf8(vterm_, 1);
    vterm_output_set_callback(vterm_, &TerminalModel::write_back, this);
    screen_ = vterm_obtain_screen(vterm_);
    vterm_screen_reset(screen_, 1);
}

TerminalModel::~TerminalModel() { vterm_free(vterm_); }

void TerminalModel::write_back(const char* bytes, size_t length, void* self) {
    static_cast<TerminalModel*>(self)->answers_.append(bytes, length);
}

void TerminalModel::feed(std::string_view bytes) {
    static constexpr std::string_view CLEAR = "\x1b[2J", HOME = "\x1b[H";
    std::string input;
    for (char b : bytes) {
        if (b == '\x0c' && form_feed_clears_) {
            input += "\x1b[2J\x1b[H";
            continue;
        }
        if (charset_ == Charset::Utf8) input.push_back(b);
        else pc::host::append_utf8_text(input, static_cast<uint8_t>(b));
        clear_matched_ = b == CLEAR[clear_matched_] ? clear_matched_ + 1 : (b == CLEAR[0] ? 1 : 0);
        if (clear_matched_ == CLEAR.size()) {
            input += HOME;
            clear_matched_ = 0;
        }
    }
    vterm_input_write(vterm_, input.data(), input.size());
}

std::string TerminalModel::take_answers() {
    std::string out;
    out.swap(answers_);
    return out;
}

std::string TerminalModel::cells(int number, int first, int last) const {
    std::string out;
    for (int col = first - 1; col < last && col < cols_; ++col) {
        VTermScreenCell cell{};
        vterm_screen_get_cell(screen_, VTermPos{number - 1, col}, &cell);
        if (cell.chars[0] == 0) {
            out += ' ';
        } else {
            for (int i = 0; i < VTERM_MAX_CHARS_PER_CELL && cell.chars[i] != 0; ++i)
                pc::host::append_utf8(out, static_cast<char32_t>(cell.chars[i]));
        }
        if (cell.width > 1) col += cell.width - 1;
    }
    return out;
}

std::string CallerScreen::row(int number) const {
    std::string out = cells(number, 1, cols());
    while (!out.empty() && out.back() == ' ') out.pop_back();
    return out;
}

void TerminalModel::set_auto_wrap(bool on) {
    vterm_input_write(vterm_, on ? "\x1b[?7h" : "\x1b[?7l", 5);
}

std::string CallerScreen::text() const {
    std::string out;
    for (int r = 1; r <= rows(); ++r) out += row(r) + "\n";
    return out;
}

AtOnceTerminal::AtOnceTerminal(int rows) : rows_(rows), screen_(static_cast<std::size_t>(rows), std::string(COLS, ' ')) {}

void AtOnceTerminal::feed(std::string_view bytes) {
    for (char b : bytes) put(static_cast<uint8_t>(b));
}

std::string AtOnceTerminal::take_answers() {
    std::string out;
    out.swap(answers_);
    return out;
}

std::string AtOnceTerminal::cells(int number, int first, int last) const {
    std::string out;
    for (int col = first; col <= last && col <= COLS; ++col) {
        const auto byte = static_cast<uint8_t>(screen_[static_cast<std::size_t>(number - 1)][static_cast<std::size_t>(col - 1)]);
        if (byte == ' ') out += ' ';
        else pc::host::append_utf8_text(out, byte);
    }
    return out;
}

void AtOnceTerminal::line_feed() {
    if (row_ < rows_ - 1) {
        ++row_;
        return;
    }
    screen_.erase(screen_.begin());
    screen_.emplace_back(COLS, ' ');
}

void AtOnceTerminal::erase(int row, int first, int last) {
    for (int col = first; col <= last; ++col) screen_[static_cast<std::size_t>(row)][static_cast<std::size_t>(col)] = ' ';
}

void AtOnceTerminal::control(uint8_t byte) {
    switch (byte) {
    case 0x0D: column_ = 0; break;
    case 0x0A:
    case 0x0B: line_feed(); break;
    case 0x08:
        if (column_ > 0) --column_;
        break;
    case 0x09: column_ = std::min((column_ / 8 + 1) * 8, COLS - 1); break;
    case 0x0C:
        for (int r = 0; r < rows_; ++r) erase(r, 0, COLS - 1);
        row_ = column_ = 0;
        break;
    case 0x1B: parse_ = Parse::Escape; break;
    case 0x18:
    case 0x1A: parse_ = Parse::Text; break;
    default: break;
    }
}

void AtOnceTerminal::put(uint8_t byte) {
    if (byte >= 0x80) parse_ = Parse::Text;  // no sequence goes on over a character
    if (byte < 0x20) {
        control(byte);
        return;
    }
    switch (parse_) {
    case Parse::Text:
        if (byte == 0x7F) return;
        screen_[static_cast<std::size_t>(row_)][static_cast<std::size_t>(column_)] = static_cast<char>(byte);
        if (++column_ == COLS) {
            column_ = 0;
            line_feed();
        }
        return;
    case Parse::Escape:
        if (byte == '[') {
            parse_ = Parse::Csi;
            private_ = false;
            parameters_.assign(1, 0);
            return;
        }
        if (byte < 0x30) return;
        parse_ = Parse::Text;
        if (byte == '7') {
            saved_row_ = row_;
            saved_column_ = column_;
        } else if (byte == '8') {
            row_ = saved_row_;
            column_ = saved_column_;
        }
        return;
    case Parse::Csi:
        if (byte >= '0' && byte <= '9') {
            int& p = parameters_.back();
            p = std::min(p * 10 + (byte - '0'), 9999);
        } else if (byte == ';') {
            parameters_.push_back(0);
        } else if (byte >= 0x40 && byte <= 0x7E) {
            parse_ = Parse::Text;
            if (!private_) dispatch(byte);
        } else {
            private_ = true;
        }
        return;
    }
}

void AtOnceTerminal::dispatch(uint8_t final) {
    const int n = parameter(0, 1);
    switch (final) {
    case 'A': row_ = std::max(row_ - n, 0); break;
    case 'B': row_ = std::min(row_ + n, rows_ - 1); break;
    case 'C': column_ = std::min(column_ + n, COLS - 1); break;
    case 'D': column_ = std::max(column_ - n, 0); break;
    case 'E':
        row_ = std::min(row_ + n, rows_ - 1);
        column_ = 0;
        break;
    case 'F':
        row_ = std::max(row_ - n, 0);
        column_ = 0;
        break;
    case 'G': column_ = std::min(n, COLS) - 1; break;
    case 'H':
    case 'f':
        row_ = std::min(n, rows_) - 1;
        column_ = std::min(parameter(1, 1), COLS) - 1;
        break;
    case 'J': {
        const int mode = parameter(0, 0);
        if (mode == 2) {
            for (int r = 0; r < rows_; ++r) erase(r, 0, COLS - 1);
            row_ = column_ = 0;  // as a board's terminal does
        } else if (mode == 1) {
            for (int r = 0; r < row_; ++r) erase(r, 0, COLS - 1);
            erase(row_, 0, column_);
        } else {
            erase(row_, column_, COLS - 1);
            for (int r = row_ + 1; r < rows_; ++r) erase(r, 0, COLS - 1);
        }
        break;
    }
    case 'K': {
        const int mode = parameter(0, 0);
        if (mode == 2) erase(row_, 0, COLS - 1);
        else if (mode == 1) erase(row_, 0, column_);
        else erase(row_, column_, COLS - 1);
        break;
    }
    case 'n':
        if (n == 6) answers_ += "\x1b[" + std::to_string(row_ + 1) + ";" + std::to_string(column_ + 1) + "R";
        break;
    case 's':
        saved_row_ = row_;
        saved_column_ = column_;
        break;
    case 'u':
        row_ = saved_row_;
        column_ = saved_column_;
        break;
    default: break;
    }
}

}  // namespace test_support
