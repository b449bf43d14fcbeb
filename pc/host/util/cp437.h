// Code page 437 and Unicode.
#pragma once
#include <cstdint>
#include <string>

namespace pc::host {

// The glyph the PC shows for a byte in video memory (control codes included: 01h is a face).
char32_t cp437_glyph(uint8_t byte);
// The byte whose glyph is this character, or -1.
int cp437_from_unicode(char32_t c);
// Text output in UTF-8: control characters stay controls, everything else its glyph.
void append_utf8_text(std::string& out, uint8_t byte);
void append_utf8(std::string& out, char32_t c);

}  // namespace pc::host
