// A setting's text as its error line shows it: a value of any length still gives a line a person
// can read.
#pragma once
#include <cstddef>
#include <string>

namespace pc::host {

inline constexpr std::size_t ECHO_LIMIT = 80;

// text itself up to ECHO_LIMIT bytes; longer, its first bytes and an ellipsis, cut before a
// UTF-8 character rather than through it.
inline std::string echoed(const std::string& text) {
    if (text.size() <= ECHO_LIMIT) return text;
    std::size_t end = ECHO_LIMIT;
    while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) --end;
    return text.substr(0, end) + "\u2026";
}

}  // namespace pc::host
