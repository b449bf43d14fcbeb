#include "tests/support/terminal_model.h"

#include <vterm.h>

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

std::string TerminalModel::row(int number) const {
    std::string out = cells(number, 1, cols_);
    while (!out.empty() && out.back() == ' ') out.pop_back();
    return out;
}

void TerminalModel::set_auto_wrap(bool on) {
    vterm_input_write(vterm_, on ? "\x1b[?7h" : "\x1b[?7l", 5);
}

std::string TerminalModel::text() const {
    std::string out;
    for (int r = 1; r <= rows_; ++r) out += row(r) + "\n";
    return out;
}

}  // namespace test_support
