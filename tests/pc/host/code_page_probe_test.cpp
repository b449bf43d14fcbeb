// The terminal's answers to the code page question are taken out of the caller's bytes, and
// every other byte stays a key, in order; each case fed whole and split at every byte.
#include <gtest/gtest.h>

#include <string>

#include "pc/host/lines/code_page_probe.h"

namespace {

struct Result {
    std::string keys;
    int answers;
    bool utf8;
};

Result probe(const std::string& input, std::size_t split) {
    pc::host::CodePageProbe p;
    std::string keys;
    const auto* bytes = reinterpret_cast<const uint8_t*>(input.data());
    p.from_caller(bytes, split, keys);
    p.from_caller(bytes + split, input.size() - split, keys);
    p.decide(keys);
    return {keys, p.answers(), p.utf8()};
}

}  // namespace

TEST(CodePageProbe, AnswersAreTakenOutAndKeysKeptInOrder) {
    const struct {
        const char* name;
        std::string input;
        std::string keys;
        int answers;
        bool utf8;
    } cases[] = {
        {"UTF-8 terminal", "\x1b[5;1R\x1b[5;2R", "", 2, true},
        {"code page 437 terminal", "\x1b[5;1R\x1b[5;3R", "", 2, false},
        {"keys around the answers", "Y\x1b[12;1Rab\x1b[12;2Rc", "Yabc", 2, true},
        {"an arrow key between", "\x1b[12;1R\x1b[A\x1b[12;2R", "\x1b[A", 2, true},
        {"a lone ESC before an answer", "\x1b\x1b[1;1R", "\x1b", 1, false},
        {"not quite an answer", "\x1b[1;R\x1b[;1R\x1b[12345;1R", "\x1b[1;R\x1b[;1R\x1b[12345;1R", 0, false},
        {"one answer only", "\x1b[3;1R", "", 1, false},
        {"the row moved (wrapped at the edge)", "\x1b[3;80R\x1b[4;1R", "", 2, false},
        {"nothing", "", "", 0, false},
        {"a held start given back", "x\x1b[12;", "x\x1b[12;", 0, false},
    };
    for (const auto& c : cases) {
        for (std::size_t split = 0; split <= c.input.size(); ++split) {
            SCOPED_TRACE(std::string(c.name) + ", split at " + std::to_string(split));
            const Result r = probe(c.input, split);
            EXPECT_EQ(r.keys, c.keys);
            EXPECT_EQ(r.answers, c.answers);
            EXPECT_EQ(r.utf8, c.utf8);
        }
    }
}

// After the decision a late answer is still taken out when it comes whole, and nothing is
// held from one piece of input to the next (a caller's ESC goes on at once).
TEST(CodePageProbe, AfterTheDecisionNothingIsHeld) {
    pc::host::CodePageProbe p;
    std::string keys;
    p.decide(keys);
    const std::string late = "\x1b[2;1R";
    p.from_caller(reinterpret_cast<const uint8_t*>(late.data()), late.size(), keys);
    EXPECT_EQ(keys, "");
    EXPECT_EQ(p.answers(), 1);
    const std::string esc = "\x1b";
    p.from_caller(reinterpret_cast<const uint8_t*>(esc.data()), esc.size(), keys);
    EXPECT_EQ(keys, "\x1b");
}
