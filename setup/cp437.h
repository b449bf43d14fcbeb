// Code page 437, the PC's character set: what each byte looks like as Unicode, and back.
#pragma once

#include <cstdint>
#include <string>

// The glyph a PC screen shows for the byte, control characters included (01 is a smiling face).
char32_t cp437_to_unicode(uint8_t byte);

// The byte whose glyph is `code`, or -1 when code page 437 has none. Control bytes (below 20h
// and 7Fh) are never the answer: a typed character is a printable one.
int unicode_to_cp437(char32_t code);

// Appends the UTF-8 form of a Unicode code point.
void append_utf8(std::string& out, char32_t code);
