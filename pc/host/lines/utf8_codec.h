// Code page 437 on the door's side of a line, UTF-8 on the caller's. Pure: bytes in, bytes out.
//
// To the caller every byte from 20h up is its code page 437 glyph in UTF-8 (box drawing,
// blocks, ■ ...), except DEL; controls (and so escape sequences) pass unchanged. From the
// caller ASCII passes unchanged, a character with a code page 437 glyph from 80h up becomes
// that byte, any other character becomes '?' (so ♥ never arrives as the control code 03h
// whose glyph it is), and a broken sequence is dropped.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

namespace pc::host {

class Utf8Codec {
public:
    static void to_caller(const uint8_t* bytes, std::size_t size, std::string& out);
    // Keeps an unfinished sequence for the next call.
    void from_caller(const uint8_t* bytes, std::size_t size, std::string& out);

private:
    char32_t code_ = 0;
    int needed_ = 0;     // continuation bytes still to come
    int length_ = 0;     // bytes of the whole sequence
};

}  // namespace pc::host
