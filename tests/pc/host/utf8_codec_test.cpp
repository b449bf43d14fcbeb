// Code page 437 on the door's side, UTF-8 on the caller's.
#include <gtest/gtest.h>

#include <string>

#include "pc/host/lines/utf8_codec.h"

namespace {

using pc::host::Utf8Codec;

std::string to_caller(const std::string& cp437) {
    std::string out;
    Utf8Codec::to_caller(reinterpret_cast<const uint8_t*>(cp437.data()), cp437.size(), out);
    return out;
}

std::string from_caller(const std::string& utf8, bool bytewise) {
    Utf8Codec codec;
    std::string out;
    if (!bytewise) {
        codec.from_caller(reinterpret_cast<const uint8_t*>(utf8.data()), utf8.size(), out);
        return out;
    }
    for (char b : utf8) {
        auto byte = static_cast<uint8_t>(b);
        codec.from_caller(&byte, 1, out);
    }
    return out;
}

}  // namespace

TEST(Utf8Codec, AllCodePageBytesRoundTrip) {
    std::string all;
    for (int b = 0; b < 256; ++b) all.push_back(static_cast<char>(b));
    const std::string utf8 = to_caller(all);
    EXPECT_EQ(from_caller(utf8, false), all);
    EXPECT_EQ(from_caller(utf8, true), all);
}

TEST(Utf8Codec, TheDoorsTextForAUtf8Terminal) {
    const struct {
        std::string cp437, utf8;
    } cases[] = {
        {"\xC9\xCD\xBB\xBA\xC8\xBC", "╔═╗║╚╝"},
        {"\xDA\xC4\xBF\xB3\xC0\xD9", "┌─┐│└┘"},
        {"\xB0\xB1\xB2\xDB\xDC\xDF\xFE", "░▒▓█▄▀■"},
        {"caf\x82 \x9C" "5", "café £5"},
        {"\x1B[0;1;37;46m\r\n\b\x07\x7F", "\x1B[0;1;37;46m\r\n\b\x07\x7F"},  // controls as they are
        {std::string("\0\x01\x03", 3), std::string("\0\x01\x03", 3)},
    };
    for (const auto& c : cases) EXPECT_EQ(to_caller(c.cp437), c.utf8) << c.utf8;
}

TEST(Utf8Codec, TheCallersKeysInCodePage437) {
    const struct {
        const char* name;
        std::string utf8, cp437;
    } cases[] = {
        {"ASCII and controls", "Hi\r\n\x1B[A\b", "Hi\r\n\x1B[A\b"},
        {"letters and glyphs of the code page", "é£½█■", "\x82\x9C\xAB\xDB\xFE"},
        {"outside the code page", "€😀x", "??x"},
        {"glyph of a control code", "\xE2\x99\xA5", "?"},                  // ♥ is not Ctrl-C
        {"sequence broken off by ASCII", "\xE2\x94" "A", "A"},
        {"sequence broken off by a new one", "\xE2\xC3\xA9", "\x82"},
        {"stray continuation bytes", "\x80\xBF" "b", "b"},
        {"overlong form", "\xC0\xAF\xE0\x80\xAF!", "!"},
        {"surrogate", "\xED\xA0\x80" "z", "z"},
        {"past U+10FFFF and bytes that start nothing", "\xF4\x90\x80\x80\xF8\xFF" "q", "q"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(from_caller(c.utf8, false), c.cp437) << c.name;
        EXPECT_EQ(from_caller(c.utf8, true), c.cp437) << c.name << " (a byte at a time)";
    }
}
