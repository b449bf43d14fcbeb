// A setting's text as its error line shows it: a value of any length still gives a line a person
// can read.
#pragma once
#include <cstddef>
#include <string>

namespace pc::host {

inline constexpr std::size_t ECHO_LIMIT = 80;

// text itself up to ECHO_LIMIT bytes; longer, its first bytes and an ellipsis, cut before a
// UTF-8 character rather than through it. A character has at most three bytes after its
// first: bytes that are no UTF-8 are cut where the limit falls, so the name stays in the line.
inline std::string echoed(const std::string& text) {
    if (text.size() <= ECHO_LIMIT) return text;
    auto continues = [&](std::size_t at) { return (static_cast<unsigned char>(text[at]) & 0xC0) == 0x80; };
    std::size_t end = ECHO_LIMIT;
    while (end > ECHO_LIMIT - 3 && continues(end)) --end;
    if (continues(end)) end = ECHO_LIMIT;
    return text.substr(0, end) + "\u2026";
}

}  // namespace pc::host
