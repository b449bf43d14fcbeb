#include "pc/host/lines/column_tracker.h"

#include <algorithm>

namespace pc::host {

namespace {

constexpr uint8_t BS = 0x08, TAB = 0x09, LF = 0x0A, VT = 0x0B, FF = 0x0C, CR = 0x0D, CAN = 0x18, SUB = 0x1A,
                  ESC = 0x1B;
constexpr int TAB_STOP = 8;
// CR, then cursor forward 79: column 80 on a terminal of any width, no wrap pending.
constexpr const char* TO_LAST_COLUMN = "\r\x1b[79C";

}  // namespace

void ColumnTracker::put(uint8_t byte, std::string& out) {
    switch (parse_) {
    case Parse::Text: put_text(byte, out); return;
    case Parse::Escape: put_escape(byte, out); return;
    case Parse::Csi: put_csi(byte, out); return;
    }
}

void ColumnTracker::put_text(uint8_t byte, std::string& out) {
    if (byte < 0x20 || byte == DEL) {
        control(byte, out);
        return;
    }
    out.push_back(static_cast<char>(byte));
    if (++column_ < COLUMNS) return;
    column_ = 0;
    if (wrapping_) out += "\r\n";  // where the wrap of an 80-column terminal puts the cursor
}

void ColumnTracker::control(uint8_t byte, std::string& out) {
    switch (byte) {
    case CR:
    case FF:  // a board's terminal clears the screen and homes the cursor
        column_ = 0;
        break;
    case BS:
        if (column_ > 0) --column_;
        break;
    case TAB: {
        const int next = (column_ / TAB_STOP + 1) * TAB_STOP;
        if (next < COLUMNS) {
            column_ = next;
            break;
        }
        // An 80-column terminal's last stop is column 80; a wider one has more.
        if (wrapping_) {
            if (column_ < COLUMNS - 1) out += "\x1b[" + std::to_string(COLUMNS - 1 - column_) + "C";
            column_ = COLUMNS - 1;
            return;
        }
        column_ = COLUMNS - 1;
        break;
    }
    case ESC:
        parse_ = Parse::Escape;
        break;
    case CAN:
    case SUB:
        parse_ = Parse::Text;  // ends a sequence unfinished
        break;
    default: break;  // LF, VT and the other controls leave the column
    }
    out.push_back(static_cast<char>(byte));
}

void ColumnTracker::put_escape(uint8_t byte, std::string& out) {
    if (byte < 0x20) {
        control(byte, out);
        return;
    }
    if (byte >= 0x80) {
        parse_ = Parse::Text;  // no sequence: the byte is a character
        put_text(byte, out);
        return;
    }
    out.push_back(static_cast<char>(byte));
    if (byte == '[') {
        parse_ = Parse::Csi;
        plain_csi_ = true;
        parameter_count_ = 0;
        parameters_[0] = parameters_[1] = 0;
        return;
    }
    if (byte < 0x30) return;  // an intermediate byte: the sequence goes on
    parse_ = Parse::Text;
    switch (byte) {
    case '7': saved_column_ = column_; break;
    case '8': column_ = saved_column_; break;
    case 'E':  // next line
    case 'c':  // reset
        column_ = 0;
        break;
    default: break;  // none of the others moves the cursor sideways
    }
}

void ColumnTracker::put_csi(uint8_t byte, std::string& out) {
    if (byte < 0x20) {
        control(byte, out);
        return;
    }
    if (byte >= 0x80) {
        // No terminal's sequence: given up on, and the byte is a character again.
        parse_ = Parse::Text;
        put_text(byte, out);
        return;
    }
    out.push_back(static_cast<char>(byte));
    if (byte >= '0' && byte <= '9') {
        if (parameter_count_ < PARAMETERS) {
            int& p = parameters_[parameter_count_];
            p = std::min(p * 10 + (byte - '0'), PARAMETER_LIMIT);
        }
    } else if (byte == ';') {
        if (parameter_count_ < PARAMETERS) ++parameter_count_;
    } else if (byte >= 0x40 && byte <= 0x7E) {
        parse_ = Parse::Text;
        if (plain_csi_) dispatch(byte, out);
    } else if (byte != DEL) {
        plain_csi_ = false;  // a private marker or an intermediate byte: not a cursor move of ours
    }
}

void ColumnTracker::dispatch(uint8_t final, std::string& out) {
    const int n = parameter(0, 1);
    switch (final) {
    case 'C':
    case 'a': move_to(column_ + n, out); break;
    case 'D': column_ = std::max(column_ - n, 0); break;
    case 'G':
    case '`': move_to(n - 1, out); break;
    case 'H':
    case 'f': move_to(parameter(1, 1) - 1, out); break;
    case 'I': {  // tab stops forward
        const int stops = std::min(n, COLUMNS);
        move_to((column_ / TAB_STOP + stops) * TAB_STOP, out);
        break;
    }
    case 'Z':  // tab stops back
        column_ = std::max(((column_ + TAB_STOP - 1) / TAB_STOP - std::min(n, COLUMNS)) * TAB_STOP, 0);
        break;
    case 'E':
    case 'F': column_ = 0; break;
    case 's': saved_column_ = column_; break;
    case 'u': column_ = saved_column_; break;
    default: break;  // colours (m), erases, moves up and down and the rest leave the column
    }
}

void ColumnTracker::move_to(int column, std::string& out) {
    if (column <= COLUMNS - 1) {
        column_ = column;
        return;
    }
    // An 80-column terminal stops on column 80; a wider one went on.
    if (wrapping_) out += TO_LAST_COLUMN;
    column_ = COLUMNS - 1;
}

}  // namespace pc::host
