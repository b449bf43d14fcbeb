// Escape sequences of terminals whose description ncurses lacks, decoded into BIOS key codes.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "pc/host/console/terminal_keys.h"

namespace {

using pc::host::TerminalKeyDecoder;
using Codes = std::vector<uint16_t>;

// Reads as the console makes them: at a time (ms), the characters that were waiting, then a
// look at the clock. A last look long after settles whatever is left.
Codes decode(const std::vector<std::pair<uint64_t, std::string>>& reads) {
    TerminalKeyDecoder decoder;
    std::deque<uint16_t> out;
    uint64_t now = 0;
    for (const auto& [ms, bytes] : reads) {
        now = ms * 1000;
        for (char c : bytes) decoder.put_char(static_cast<unsigned char>(c), now, out);
        decoder.settle(now, out);
    }
    decoder.settle(now + 1000000, out);
    return Codes(out.begin(), out.end());
}

struct Case {
    const char* bytes;
    Codes want;
};
const Case CASES[] = {
    {"\x1b[A", {0x4800}},   {"\x1b[B", {0x5000}},   {"\x1b[C", {0x4D00}},
    {"\x1b[D", {0x4B00}},   {"\x1bOA", {0x4800}},   {"\x1bOB", {0x5000}},
    {"\x1bOC", {0x4D00}},   {"\x1bOD", {0x4B00}},   {"\x1b[H", {0x4700}},
    {"\x1b[F", {0x4F00}},   {"\x1bOH", {0x4700}},   {"\x1bOF", {0x4F00}},
    {"\x1b[1~", {0x4700}},  {"\x1b[7~", {0x4700}},  {"\x1b[4~", {0x4F00}},
    {"\x1b[8~", {0x4F00}},  {"\x1b[2~", {0x5200}},  {"\x1b[3~", {0x5300}},
    {"\x1b[5~", {0x4900}},  {"\x1b[6~", {0x5100}},  {"\x1bOP", {0x3B00}},
    {"\x1bOQ", {0x3C00}},   {"\x1bOR", {0x3D00}},   {"\x1bOS", {0x3E00}},
    {"\x1b[11~", {0x3B00}}, {"\x1b[12~", {0x3C00}}, {"\x1b[13~", {0x3D00}},
    {"\x1b[14~", {0x3E00}}, {"\x1b[15~", {0x3F00}}, {"\x1b[17~", {0x4000}},
    {"\x1b[18~", {0x4100}}, {"\x1b[19~", {0x4200}}, {"\x1b[20~", {0x4300}},
    {"\x1b[21~", {0x4400}}, {"\x1b[23~", {0x8500}}, {"\x1b[24~", {0x8600}},
    {"\x1b[[A", {0x3B00}},  {"\x1b[[E", {0x3F00}},  {"\x1b[Z", {0x0F00}},
    {"\x1b" "d", {0x2000}},                            // Alt-D
    {"\x1b" "D", {0x2000}},
    {"\x1b" "1", {0x7800}},
    {"\x1b", {0x011B}},                                // Escape alone
    {"\x1b\x1b", {0x011B, 0x011B}},
    {"\x1bO", {0x1800}},                               // Alt-O (Shift): nothing follows
    {"\x1b[", {}},                                     // Alt-[ has no BIOS code
    {"a\x1b[3~b", {0x1E61, 0x5300, 0x3062}},
    {"\x1b[1;5D" "x", {0x2D78}},                       // no such key: dropped whole
    {"\x1b[?1049;12;34;56;78;90;12h" "x", {0x2D78}},   // longer than any key's
    {"\x1b[2\r", {0x1C0D}},                            // cut short by Enter
    {"\x1b[2\x1b[3~", {0x5300}},                       // cut short by the next sequence
    {"\x1b[1", {}},                                    // cut short by time
};

}  // namespace

TEST(TerminalKeys, SequencesBecomeBiosCodesHoweverTheyAreSplit) {
    for (const Case& c : CASES) {
        std::string bytes = c.bytes;
        SCOPED_TRACE(testing::PrintToString(bytes));
        EXPECT_EQ(decode({{0, bytes}}), c.want) << "in one read";
        // A byte a read, each soon after the last.
        std::vector<std::pair<uint64_t, std::string>> reads;
        for (std::size_t i = 0; i < bytes.size(); ++i) reads.push_back({i * 10, bytes.substr(i, 1)});
        EXPECT_EQ(decode(reads), c.want) << "a byte a read";
        if (bytes.size() > 2) {
            EXPECT_EQ(decode({{0, bytes.substr(0, 2)}, {30, ""}, {40, bytes.substr(2)}}), c.want)
                << "two reads, a look at the clock between";
        }
    }
}

TEST(TerminalKeys, EscapeWaitsForWhatFollowsOnlyBriefly) {
    // Escape comes once nothing followed for the wait, and not before.
    TerminalKeyDecoder decoder;
    std::deque<uint16_t> out;
    decoder.put_char(0x1B, 1000, out);
    decoder.settle(1000 + TerminalKeyDecoder::ESCAPE_WAIT_US - 1, out);
    EXPECT_TRUE(out.empty());
    EXPECT_TRUE(decoder.pending());
    decoder.settle(1000 + TerminalKeyDecoder::ESCAPE_WAIT_US, out);
    EXPECT_EQ(Codes(out.begin(), out.end()), Codes{0x011B});
    EXPECT_FALSE(decoder.pending());

    // A key typed after the wait is that key, not Alt; a sequence's tail after it is typed.
    EXPECT_EQ(decode({{0, "\x1b"}, {60, ""}, {70, "d"}}), (Codes{0x011B, 0x2064}));
    EXPECT_EQ(decode({{0, "\x1bO"}, {60, ""}, {70, "P"}}), (Codes{0x1800, 0x1950}));
}

TEST(TerminalKeys, KeysNcursesKnewEndWhatWasBegun) {
    TerminalKeyDecoder decoder;
    std::deque<uint16_t> out;
    decoder.put_char(0x1B, 0, out);
    decoder.put_key(0x4800, 1, out);              // ESC before a known key: the key alone
    decoder.put_char(0x1B, 2, out);
    decoder.put_char('[', 3, out);
    decoder.put_char('1', 4, out);
    decoder.put_key(0x3B00, 5, out);              // a begun sequence is dropped
    decoder.put_key(0, 6, out);                   // a key without a BIOS code
    decoder.put_char('x', 7, out);
    EXPECT_EQ(Codes(out.begin(), out.end()), (Codes{0x4800, 0x3B00, 0x2D78}));
    EXPECT_FALSE(decoder.pending());
}
