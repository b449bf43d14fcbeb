/*
 * Picks cursor position reports out of the caller's input byte by byte. from_caller() offers each
 * byte to match(), which holds it while it fits a report and records row and column at the final
 * R; what is refused goes to keys in arrival order. After decide(), a report still unfinished at
 * the end of a call goes to keys too.
 */
#include "pc/host/lines/code_page_probe.h"

namespace pc::host {

namespace {
constexpr uint8_t ESC = 0x1B;
bool is_digit(uint8_t byte) { return byte >= '0' && byte <= '9'; }
}  // namespace

void CodePageProbe::from_caller(const uint8_t* bytes, std::size_t size, std::string& keys) {
    for (std::size_t i = 0; i < size; ++i) {
        if (match(bytes[i])) continue;
        // Not an answer after all: what was held is keys, and this byte may begin one.
        keys.append(held_, held_size_);
        // match() resets nothing when it refuses. ESC ESC [ gives the first ESC back as a key and
        // holds the second.
        restart();
        if (!match(bytes[i])) keys.push_back(static_cast<char>(bytes[i]));
    }
    if (decided_ && held_size_ > 0) {
        keys.append(held_, held_size_);
        restart();
    }
}

void CodePageProbe::decide(std::string& keys) {
    decided_ = true;
    keys.append(held_, held_size_);
    restart();
}

bool CodePageProbe::match(uint8_t byte) {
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
        if (is_digit(byte) && digits_ < DIGITS) {
            number = number * 10 + (byte - '0');
            ++digits_;
            break;
        }
        // A fifth digit lands here too and is refused, so numbers stay within 9999 and held_ needs
        // 11 bytes at most: the R is not stored.
        if (digits_ == 0) return false;
        if (step_ == Step::Row && byte == ';') {
            step_ = Step::Column;
            digits_ = 0;
            break;
        }
        if (step_ == Step::Column && byte == 'R') {
            // Reports past the second are swallowed without touching the recorded pair.
            if (answers_ < 2) {
                rows_[answers_] = row_;
                columns_[answers_] = column_;
                ++answers_;
            }
            restart();
            return true;
        }
        return false;
    }
    }
    held_[held_size_++] = static_cast<char>(byte);
    return true;
}

}  // namespace pc::host
