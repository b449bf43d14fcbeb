/*
 * Picks cursor position reports out of the caller's bytes and derives the terminal's width,
 * wrapping and character set from them. A state machine takes one byte at a time and holds a
 * possible report until it completes or breaks off. Finished reports are stored in order of
 * arrival, and the readers below rely on that order matching the question's requests.
 */
#include "pc/host/lines/terminal_probe.h"

#include <string>

namespace pc::host {

namespace {
constexpr uint8_t ESC = 0x1B;
bool is_digit(uint8_t byte) { return byte >= '0' && byte <= '9'; }
}  // namespace

void TerminalProbe::from_caller(const uint8_t* bytes, std::size_t size, std::string& keys) {
    for (std::size_t i = 0; i < size; ++i) {
        if (match(bytes[i])) continue;
        // Not an answer after all: what was held is keys, and this byte may begin one.
        keys.append(held_, held_size_);
        // Must come before the retry: in ESC [ ESC the first two bytes become keys and the second
        // ESC is held as a new start.
        restart();
        if (!match(bytes[i])) keys.push_back(static_cast<char>(bytes[i]));
    }
    if (decided_ && held_size_ > 0) {
        keys.append(held_, held_size_);
        restart();
    }
}

void TerminalProbe::decide(std::string& keys) {
    decided_ = true;
    keys.append(held_, held_size_);
    restart();
}

bool TerminalProbe::match(uint8_t byte) {
    switch (step_) {
    case Step::Escape:
        if (byte != ESC) return false;
        step_ = Step::Bracket;
        break;
    case Step::Bracket:
        if (byte != '[') return false;
        step_ = Step::Row;
        break;
    case Step::Row:
    case Step::Column: {
        int& number = step_ == Step::Row ? row_ : column_;
        // A fifth digit is refused below, so held_ never gets more than 11 bytes; the closing R is
        // not stored.
        if (is_digit(byte) && digits_ < DIGITS) {
            number = number * 10 + (byte - '0');
            ++digits_;
            break;
        }
        if (digits_ == 0) return false;
        if (step_ == Step::Row && byte == ';') {
            step_ = Step::Column;
            digits_ = 0;
            break;
        }
        if (step_ == Step::Column && byte == 'R') {
            // A report beyond the expected count is swallowed but not stored, so it cannot overrun
            // reports_.
            if (answers_ < expected()) reports_[answers_++] = Position{row_, column_};
            restart();
            return true;
        }
        return false;
    }
    }
    held_[held_size_++] = static_cast<char>(byte);
    return true;
}

bool TerminalProbe::utf8() const {
    if (asks_ == Asks::Screen || answers_ < 3) return false;
    // These reports stand either side of the é: columns 1 then 2 mean UTF-8, 1 then 3 do not.
    return reports_[1].row == reports_[2].row && reports_[2].column == reports_[1].column + 1;
}

std::string TerminalProbe::cursor_back() const {
    if (answers_ == 0) return "";
    return "\x1b[" + std::to_string(reports_[0].row) + ";" + std::to_string(reports_[0].column) + "H";
}

int TerminalProbe::width() const { return answers_ > screen_first() ? reports_[screen_first()].column : 0; }

WrapRule TerminalProbe::wrap() const {
    // With the edge at 1;80, a report of 2;1 after one blank is AtOnce; 1;80 then 2;2 is Deferred;
    // 1;80 twice is None.
    const int first = screen_first();
    if (answers_ < first + 2) return WrapRule::Unknown;
    const Position edge = reports_[first], after_one = reports_[first + 1];
    if (after_one.row == edge.row + 1 && after_one.column == 1) return WrapRule::AtOnce;
    // Still on the row: in the last column, or one past it where the terminal counts the
    // pending wrap so (tmux).
    const bool on_the_row = after_one.row == edge.row && after_one.column >= edge.column &&
                            after_one.column <= edge.column + 1;
    if (!on_the_row || answers_ < first + 3) return WrapRule::Unknown;
    const Position after_two = reports_[first + 2];
    if (after_two.row == edge.row && after_two.column >= edge.column) return WrapRule::None;
    if (after_two.row == edge.row + 1 && after_two.column == 2) return WrapRule::Deferred;
    return WrapRule::Unknown;
}

}  // namespace pc::host
