// What the door's fuzz targets check in the bytes a caller received.
#pragma once
#include <string>

namespace fuzz {

// Whether every control byte the caller got is one of the door's own: a line end (LF CR), or an
// escape that starts a colour, clear-screen or cursor-home sequence the door writes (ESC [
// digits and semicolons, then m, J or H).
inline bool only_door_controls(const std::string& received) {
    for (std::size_t i = 0; i < received.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(received[i]);
        if (c == '\n' || c == '\r') continue;
        if (c == 0x1B) {
            std::size_t j = i + 1;
            if (j >= received.size() || received[j] != '[') return false;
            ++j;
            while (j < received.size() && ((received[j] >= '0' && received[j] <= '9') || received[j] == ';'))
                ++j;
            if (j >= received.size()) return false;
            if (received[j] != 'm' && received[j] != 'J' && received[j] != 'H') return false;
            i = j;
            continue;
        }
        if (c < 0x20 || c == 0x7F) return false;
    }
    return true;
}

// Whether text could make the door pause for a key: a bar followed by P, either case.
inline bool may_pause(const std::string& text) {
    for (std::size_t i = 0; i + 1 < text.size(); ++i)
        if (text[i] == '|' && (text[i + 1] == 'P' || text[i + 1] == 'p')) return true;
    return false;
}

}  // namespace fuzz
