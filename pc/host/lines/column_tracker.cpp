#include "pc/host/lines/column_tracker.h"

#include <algorithm>

namespace pc::host {

namespace {

constexpr uint8_t BS = 0x08, TAB = 0x09, LF = 0x0A, VT = 0x0B, FF = 0x0C, CR = 0x0D, ESC = 0x1B;
constexpr int TAB_STOP = 8;
// CR, then cursor forward 79: column 80 on a terminal of any width, no wrap pending.
constexpr const char* TO_LAST_COLUMN = "\r\x1b[79C";

}  // namespace

void ColumnTracker::put(uint8_t byte, std::string& out) {
    switch (parse_) {
    case Parse::Text: put_text(byte, out); return;
    case Parse::Escape:
        (holding_ ? held_ : out).push_back(static_cast<char>(byte));
        if (byte == '[') {
            parse_ = Parse::Csi;
            plain_csi_ = true;
            parameter_count_ = 0;
            parameters_[0] = parameters_[1] = 0;
        } else if (byte != ESC) {
            // A two-byte sequence: none of the kit's, and none that moves the cursor sideways.
            parse_ = Parse::Text;
            release_held(out);
        }
        return;
    case Parse::Csi: put_csi(byte, out); return;
    }
}

void ColumnTracker::put_text(uint8_t byte, std::string& out) {
    if (byte >= 0x20 && byte != DEL) {
        if (column_ == COLUMNS) {
            out += "\r\n";  // the wrap of an 80-column terminal
            column_ = 0;
        } else if (column_ == BEYOND) {
            to_last_column(out);  // an 80-column terminal draws on column 80 of this row
        }
        out.push_back(static_cast<char>(byte));
        ++column_;
        return;
    }
    switch (byte) {
    case CR:
    case FF:  // a board's terminal clears the screen and homes the cursor
        column_ = 0;
        break;
    case LF:
    case VT:
        if (column_ == COLUMNS) column_ = BEYOND;
        break;
    case BS:
        to_last_column(out);
        if (column_ > 0) --column_;
        break;
    case TAB: {
        // An 80-column terminal keeps its wrap pending; a wider one would move on.
        if (column_ == COLUMNS) return;
        to_last_column(out);
        int next = (column_ / TAB_STOP + 1) * TAB_STOP;
        if (next < COLUMNS) {
            column_ = next;
            break;
        }
        // An 80-column terminal's last stop is column 80; a wider one has more.
        if (column_ < COLUMNS - 1) out += "\x1b[" + std::to_string(COLUMNS - 1 - column_) + "C";
        column_ = COLUMNS - 1;
        return;
    }
    case ESC:
        parse_ = Parse::Escape;
        holding_ = column_ >= COLUMNS;
        if (holding_) {
            held_.assign(1, static_cast<char>(byte));
            return;
        }
        break;
    default: break;  // other controls move nothing
    }
    out.push_back(static_cast<char>(byte));
}

void ColumnTracker::put_csi(uint8_t byte, std::string& out) {
    (holding_ ? held_ : out).push_back(static_cast<char>(byte));
    if (byte >= '0' && byte <= '9') {
        if (parameter_count_ < PARAMETERS) {
            int& p = parameters_[parameter_count_];
            p = std::min(p * 10 + (byte - '0'), PARAMETER_LIMIT);
        }
    } else if (byte == ';') {
        if (parameter_count_ < PARAMETERS) ++parameter_count_;
    } else if (byte >= 0x40 && byte <= 0x7E) {
        parse_ = Parse::Text;
        dispatch(byte, out);
        return;
    } else if (byte >= 0x20 && byte <= 0x3F) {
        plain_csi_ = false;  // a private marker or an intermediate byte: not a cursor move of ours
    } else {
        // A control inside the sequence: given up on, as the kit never sends one.
        parse_ = Parse::Text;
        release_held(out);
        return;
    }
    if (holding_ && held_.size() >= HELD_LIMIT) {
        // Too long to be one of the kit's: the cursor goes on column 80 and the rest passes.
        to_last_column(out);
        release_held(out);
    }
}

void ColumnTracker::dispatch(uint8_t final, std::string& out) {
    if (!plain_csi_) {
        release_held(out);
        return;
    }
    const int n = parameter(0, 1);
    // Erasing all of the screen or the row (2) needs no column.
    const bool erase_from_cursor = (final == 'J' || final == 'K') && parameters_[0] < 2;
    if (erase_from_cursor) {
        // From column 80, where an 80-column terminal is; its wrap stays pending.
        const bool at_edge = column_ >= COLUMNS;
        to_last_column(out);
        release_held(out);
        if (at_edge) column_ = COLUMNS;
        return;
    }
    switch (final) {
    case 'C':
        to_last_column(out);
        release_held(out);
        if (column_ + n > COLUMNS - 1) {
            // An 80-column terminal stops on column 80; a wider one went on.
            out += TO_LAST_COLUMN;
            column_ = COLUMNS - 1;
        } else {
            column_ += n;
        }
        return;
    case 'D':
        to_last_column(out);
        column_ = std::max(column_ - n, 0);
        break;
    case 'H':
    case 'f':
        release_held(out);
        column_ = std::clamp(parameter(1, 1), 1, COLUMNS) - 1;
        if (parameter(1, 1) > COLUMNS) out += TO_LAST_COLUMN;
        return;
    case 'G': column_ = std::clamp(n, 1, COLUMNS) - 1; break;
    case 'E':
    case 'F': column_ = 0; break;
    case 'A':
    case 'B':
        if (column_ == COLUMNS) column_ = BEYOND;
        break;
    case 's': saved_column_ = column_; break;
    case 'u': column_ = saved_column_; break;
    default: break;  // colours (m) and the rest leave the column
    }
    release_held(out);
}

void ColumnTracker::to_last_column(std::string& out) {
    if (column_ < COLUMNS) return;
    out += TO_LAST_COLUMN;
    column_ = COLUMNS - 1;
}

void ColumnTracker::release_held(std::string& out) {
    if (!holding_) return;
    out += held_;
    held_.clear();
    holding_ = false;
}

}  // namespace pc::host
