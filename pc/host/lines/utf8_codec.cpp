#include "pc/host/lines/utf8_codec.h"

#include "pc/host/util/cp437.h"

namespace pc::host {

void Utf8Codec::to_caller(const uint8_t* bytes, std::size_t size, std::string& out) {
    for (std::size_t i = 0; i < size; ++i) append_utf8_text(out, bytes[i]);
}

void Utf8Codec::from_caller(const uint8_t* bytes, std::size_t size, std::string& out) {
    auto finish = [&] {
        // Overlong forms, surrogates and values past U+10FFFF are broken sequences too.
        static constexpr char32_t SMALLEST[5] = {0, 0, 0x80, 0x800, 0x10000};
        char32_t c = code_;
        bool valid = c >= SMALLEST[length_] && c <= 0x10FFFF && !(c >= 0xD800 && c <= 0xDFFF);
        if (valid) {
            // The glyph of a control code (♥ is 03h) would reach the door as that control.
            int byte = cp437_from_unicode(c);
            out.push_back(byte >= 0x20 ? static_cast<char>(byte) : '?');
        }
    };
    for (std::size_t i = 0; i < size; ++i) {
        uint8_t b = bytes[i];
        if (needed_ > 0) {
            if ((b & 0xC0) == 0x80) {
                code_ = (code_ << 6) | (b & 0x3Fu);
                if (--needed_ == 0) finish();
                continue;
            }
            needed_ = 0;  // the sequence broke off: drop it, and read this byte afresh
        }
        if (b < 0x80) {
            out.push_back(static_cast<char>(b));
        } else if ((b & 0xE0) == 0xC0) {
            code_ = b & 0x1Fu;
            needed_ = 1;
        } else if ((b & 0xF0) == 0xE0) {
            code_ = b & 0x0Fu;
            needed_ = 2;
        } else if ((b & 0xF8) == 0xF0) {
            code_ = b & 0x07u;
            needed_ = 3;
        }
        // A stray continuation byte or F8h-FFh starts nothing and is dropped.
        length_ = needed_ + 1;
    }
}

}  // namespace pc::host
