// Telnet on the caller's line: what reaches the door, what is answered, what goes on the wire.
// Each case is fed whole, a byte at a time, and split in two at every place (at many places
// in a long one).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "pc/host/lines/telnet_filter.h"

namespace {

using pc::host::TelnetFilter;

// Telnet commands and options, spelt out so that a case reads as the bytes on the wire.
#define IAC "\xFF"
#define DONT "\xFE"
#define DO "\xFD"
#define WONT "\xFC"
#define WILL "\xFB"
#define SB "\xFA"
#define SE "\xF0"
#define NOP "\xF1"
#define AYT "\xF6"
#define BINARY "\x00"
#define ECHO "\x01"
#define SGA "\x03"
#define TTYPE "\x18"
#define NAWS "\x1F"
#define COMPRESS2 "\x56"

struct Case {
    const char* name;
    std::string from_caller;
    std::string to_door;
    std::string answer;
};

std::string bytes(const char* text, std::size_t size) { return std::string(text, size); }
#define B(literal) bytes(literal, sizeof(literal) - 1)

const std::vector<Case> CASES = {
    {"plain text", B("hello"), B("hello"), ""},
    {"IAC IAC is one FFh", B("a" IAC IAC "b"), B("a\xFF" "b"), ""},
    {"CR NUL and CR LF reach the door as they came", B("a\r\0b\r\nc\r\n\n"), B("a\r\0b\r\nc\r\n\n"), ""},
    {"the caller agrees to our echo and go-ahead", B(IAC DO ECHO IAC DO SGA "k"), B("k"), ""},
    {"the caller refuses our echo", B(IAC DONT ECHO "k"), B("k"), ""},
    {"binary accepted both ways", B(IAC DO BINARY IAC WILL BINARY), "",
     B(IAC WILL BINARY IAC DO BINARY)},
    {"the caller's go-ahead suppression accepted", B(IAC WILL SGA), "", B(IAC DO SGA)},
    {"the caller may not echo", B(IAC WILL ECHO), "", B(IAC DONT ECHO)},
    {"options we lack are refused", B(IAC DO NAWS IAC WILL TTYPE), "", B(IAC WONT NAWS IAC DONT TTYPE)},
    {"the window size we asked for is taken", B(IAC WILL NAWS), "", ""},
    {"a subnegotiation is dropped", B("ab" IAC SB NAWS "\x00\x50\x00\x18" IAC SE "cd"), B("abcd"), ""},
    {"a subnegotiation with IAC IAC inside is dropped", B("x" IAC SB TTYPE "\x00" IAC IAC "vt" IAC SE "y"),
     B("xy"), ""},
    {"commands are dropped", B("1" IAC NOP "2" IAC AYT "3"), B("123"), ""},
    {"compression nobody agreed to starts nothing", B(IAC SB COMPRESS2 IAC SE "after\r\n"), B("after\r\n"), ""},
    {"a subnegotiation longer than any buffer is dropped whole",
     B("a" IAC SB TTYPE) + std::string(20000, 'x') + B(IAC SE "b"), B("ab"), ""},
    {"nor when IAC and another byte cut its subnegotiation short", B(IAC SB COMPRESS2 IAC "rHHH after"),
     B("HHH after"), ""},
    {"FFh in CP437 text from a caller in binary mode", B("\xB0" IAC IAC "\xDB"), B("\xB0\xFF\xDB"), ""},
};

struct Result {
    std::string to_door, answer;
};

Result run(const std::vector<std::string>& pieces) {
    TelnetFilter filter;
    std::string offers;
    filter.open(offers);
    Result r;
    for (const std::string& piece : pieces)
        filter.from_caller(reinterpret_cast<const uint8_t*>(piece.data()), piece.size(), r.to_door, r.answer);
    return r;
}

}  // namespace

TEST(TelnetFilter, OffersEchoAndSuppressGoAheadAndAsksForTheWindowSize) {
    TelnetFilter filter;
    std::string offers;
    filter.open(offers);
    EXPECT_EQ(offers, B(IAC WILL ECHO IAC WILL SGA IAC DO NAWS));
}

// The width the client says, the last one said, whole or a byte at a time; a size that is no
// size (too short, a width of 0) changes nothing.
TEST(TelnetFilter, TheWindowWidthAsTheClientLastSaidIt) {
    const struct {
        const char* name;
        std::string from_caller;
        int width;
    } cases[] = {
        {"none said", B("ab"), 0},
        {"132 by 25", B(IAC WILL NAWS IAC SB NAWS "\x00\x84\x00\x19" IAC SE "x"), 132},
        {"a resize", B(IAC SB NAWS "\x00\x84\x00\x19" IAC SE IAC SB NAWS "\x00\x50\x00\x18" IAC SE), 80},
        {"255, its FFh doubled", B(IAC SB NAWS "\x00" IAC IAC "\x00\x19" IAC SE), 255},
        {"a width of 0", B(IAC SB NAWS "\x00\x50\x00\x18" IAC SE IAC SB NAWS "\x00\x00\x00\x18" IAC SE), 80},
        {"too short", B(IAC SB NAWS "\x00\x84" IAC SE), 0},
    };
    for (const auto& c : cases) {
        TelnetFilter whole, bytewise;
        std::string offers, door, answers;
        whole.open(offers);
        bytewise.open(offers);
        whole.from_caller(reinterpret_cast<const uint8_t*>(c.from_caller.data()), c.from_caller.size(), door, answers);
        for (char b : c.from_caller) {
            const auto byte = static_cast<uint8_t>(b);
            bytewise.from_caller(&byte, 1, door, answers);
        }
        EXPECT_EQ(whole.window_width(), c.width) << c.name;
        EXPECT_EQ(bytewise.window_width(), c.width) << c.name << " (a byte at a time)";
    }
}

TEST(TelnetFilter, FromTheCallerWholeByteByByteAndSplit) {
    for (const Case& c : CASES) {
        Result whole = run({c.from_caller});
        EXPECT_EQ(whole.to_door, c.to_door) << c.name;
        EXPECT_EQ(whole.answer, c.answer) << c.name;

        std::vector<std::string> single;
        for (char b : c.from_caller) single.emplace_back(1, b);
        Result bytewise = run(single);
        EXPECT_EQ(bytewise.to_door, c.to_door) << c.name << " (a byte at a time)";
        EXPECT_EQ(bytewise.answer, c.answer) << c.name << " (a byte at a time)";

        // Every place in a short case; in a long one, places spread over it and its end.
        const std::size_t size = c.from_caller.size(), step = size <= 256 ? 1 : 509;
        for (std::size_t at = 1; at < size; at = at + step < size - 8 ? at + step : at + 1) {
            Result split = run({c.from_caller.substr(0, at), c.from_caller.substr(at)});
            EXPECT_EQ(split.to_door, c.to_door) << c.name << " (split at " << at << ")";
            EXPECT_EQ(split.answer, c.answer) << c.name << " (split at " << at << ")";
        }
    }
}

TEST(TelnetFilter, TheDoorsBytesOnTheWire) {
    const struct {
        std::string from_door, on_wire;
    } cases[] = {
        {B("plain"), B("plain")},
        {B("\xFF"), B(IAC IAC)},
        {B("a\xFF\xFF" "b"), B("a" IAC IAC IAC IAC "b")},
        {B("line\r\n\r"), B("line\r\n\r")},          // CR stays CR, with nothing added
        {B("\x1B[2J\xDB\0"), B("\x1B[2J\xDB\0")},
    };
    for (const auto& c : cases) {
        TelnetFilter filter;
        std::string wire;
        filter.to_caller(reinterpret_cast<const uint8_t*>(c.from_door.data()), c.from_door.size(), wire);
        EXPECT_EQ(wire, c.on_wire);
        std::string bytewise;
        for (char b : c.from_door) {
            auto byte = static_cast<uint8_t>(b);
            filter.to_caller(&byte, 1, bytewise);
        }
        EXPECT_EQ(bytewise, c.on_wire);
    }
}
