// The question to the caller's terminal: played into each kind of terminal, its answers say
// that terminal's width, wrap rule and code page, and the question leaves no trace on the
// screen; the answers are taken out of the caller's bytes and every other byte stays a key, in
// order, fed whole and split at every byte.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "pc/host/lines/terminal_probe.h"
#include "tests/support/terminal_model.h"

namespace {

using pc::host::TerminalProbe;
using pc::host::WrapRule;
using test_support::AtOnceTerminal;
using test_support::CallerScreen;
using test_support::TerminalModel;

struct Result {
    std::string keys;
    // Answers counted, which stops at the number asked for: a fifth one to the screen question is
    // taken out of the keys but leaves this at 4.
    int answers;
    bool utf8;
    int width;
    WrapRule wrap;
};

// Feeds the input in two pieces cut at split, which may be 0 or the full size; one piece is then
// empty.
Result probe(TerminalProbe::Asks asks, const std::string& input, std::size_t split) {
    TerminalProbe p(asks);
    std::string keys;
    const auto* bytes = reinterpret_cast<const uint8_t*>(input.data());
    p.from_caller(bytes, split, keys);
    p.from_caller(bytes + split, input.size() - split, keys);
    // Must follow both pieces: the start of an answer that never got finished is held until now
    // and goes back to the keys here, as with "x" and ESC [12; which both come out as typed.
    p.decide(keys);
    return {keys, p.answers(), p.utf8(), p.width(), p.wrap()};
}

struct Kind {
    const char* name;
    // A plain function pointer, which the lambdas below convert to because they capture nothing.
    // Each call builds a new screen, as the test needs two of the same kind.
    std::unique_ptr<CallerScreen> (*make)();
    int width;
    WrapRule wrap;
    // What the terminal really uses; the probe can report it only when the code page was asked
    // about.
    bool utf8;
};

std::unique_ptr<CallerScreen> libvterm(int cols, bool auto_wrap, TerminalModel::Charset charset) {
    auto t = std::make_unique<TerminalModel>(25, cols, charset);
    t->set_auto_wrap(auto_wrap);
    return t;
}

const Kind KINDS[] = {
    {"wraps at once", [] { return std::unique_ptr<CallerScreen>(new AtOnceTerminal(25)); }, 80, WrapRule::AtOnce, false},
    {"wrap waits, UTF-8", [] { return libvterm(80, true, TerminalModel::Charset::Utf8); }, 80, WrapRule::Deferred, true},
    {"wrap waits, code page 437", [] { return libvterm(80, true, TerminalModel::Charset::Cp437); }, 80,
     WrapRule::Deferred, false},
    {"132 columns", [] { return libvterm(132, true, TerminalModel::Charset::Utf8); }, 132, WrapRule::Deferred, true},
    {"no auto-wrap", [] { return libvterm(80, false, TerminalModel::Charset::Cp437); }, 80, WrapRule::None, false},
};

}  // namespace

TEST(TerminalProbe, EachKindOfTerminalIsToldApartAndKeepsItsScreen) {
    // Leaves text on row 3 and the cursor at row 10, column 5, away from the corner, so that a
    // cursor not put back or a cell overwritten by the question shows up in the comparison.
    const std::string board_text = "\x1b[2J\x1b[3;1HA board's text\x1b[10;5H";
    for (const Kind& k : KINDS) {
        for (const auto asks : {TerminalProbe::Asks::CodePageAndScreen, TerminalProbe::Asks::Screen}) {
            const bool code_page = asks == TerminalProbe::Asks::CodePageAndScreen;
            SCOPED_TRACE(std::string(k.name) + (code_page ? ", with the code page" : ", the screen alone"));
            auto terminal = k.make();
            // The twin is never asked anything. It gets the same text and then an X, which marks
            // where the cursor stood.
            auto untouched = k.make();
            terminal->feed(board_text);
            untouched->feed(board_text + "X");
            TerminalProbe p(asks);
            terminal->feed(p.question());
            const std::string answers = terminal->take_answers();
            std::string keys;
            p.from_caller(reinterpret_cast<const uint8_t*>(answers.data()), answers.size(), keys);
            // decide() has not been called: a full set of answers is enough by itself.
            EXPECT_TRUE(p.answered()) << answers;
            EXPECT_EQ(keys, "");
            EXPECT_EQ(p.width(), k.width);
            EXPECT_EQ(p.wrap(), k.wrap);
            // With the screen alone this must stay false even on a UTF-8 terminal.
            EXPECT_EQ(p.utf8(), code_page && k.utf8);
            // The cursor is back where it was, and nothing of the question is to be seen.
            terminal->feed(p.cursor_back() + "X");
            EXPECT_EQ(terminal->text(), untouched->text());
        }
    }
}

TEST(TerminalProbe, AnswersAreTakenOutAndKeysKeptInOrder) {
    using enum WrapRule;
    const auto both = TerminalProbe::Asks::CodePageAndScreen;
    const auto screen = TerminalProbe::Asks::Screen;
    // Answers have the form ESC [ row ; column R. With both questions the third one tells the code
    // page: column 2 means UTF-8, column 3 does not. The screen question has no such pair, so its
    // second answer gives the width, 80 from 1;80. The next is 2;1 if the terminal wrapped at
    // once. If it is still 1;80, the wrap either waits or never comes, and the last answer
    // decides: 2;2 is Deferred, 1;80 is None. A 1;81 in third place still means width 80.
    const struct {
        const char* name;
        TerminalProbe::Asks asks;
        std::string input;
        // What must be left for the program. Near misses such as ESC [1;R or a five-digit row are
        // not answers and stay here byte for byte.
        std::string keys;
        int answers;
        bool utf8;
        int width;
        WrapRule wrap;
    } cases[] = {
        {"UTF-8, wrap waits", both, "\x1b[7;3R\x1b[1;1R\x1b[1;2R\x1b[1;80R\x1b[1;80R\x1b[2;2R", "", 6, true, 80, Deferred},
        {"code page 437, at once", both, "\x1b[7;3R\x1b[1;1R\x1b[1;3R\x1b[1;80R\x1b[2;1R\x1b[2;2R", "", 6, false, 80,
         AtOnce},
        {"no wrap", screen, "\x1b[7;3R\x1b[1;80R\x1b[1;80R\x1b[1;80R", "", 4, false, 80, None},
        {"a wrap that waits counted one past the edge", screen, "\x1b[4;1R\x1b[1;80R\x1b[1;81R\x1b[2;2R", "", 4, false,
         80, Deferred},
        {"wide", screen, "\x1b[7;3R\x1b[1;132R\x1b[1;132R\x1b[2;2R", "", 4, false, 132, Deferred},
        {"at once from three answers", screen, "\x1b[7;3R\x1b[1;80R\x1b[2;1R", "", 3, false, 80, AtOnce},
        {"a waiting wrap needs the fourth", screen, "\x1b[7;3R\x1b[1;80R\x1b[1;80R", "", 3, false, 80, Unknown},
        {"answers that fit no rule", screen, "\x1b[7;3R\x1b[1;80R\x1b[5;5R\x1b[1;80R", "", 4, false, 80, Unknown},
        {"keys around the answers", screen, "Y\x1b[7;3R\x1b[1;80Rab\x1b[2;1Rc\x1b[2;2R", "Yabc", 4, false, 80, AtOnce},
        {"an arrow key between", screen, "\x1b[7;3R\x1b[1;80R\x1b[A\x1b[2;1R\x1b[2;2R", "\x1b[A", 4, false, 80, AtOnce},
        {"a lone ESC before an answer", screen, "\x1b\x1b[7;3R\x1b[1;80R", "\x1b", 2, false, 80, Unknown},
        {"not quite an answer", screen, "\x1b[1;R\x1b[;1R\x1b[12345;1R", "\x1b[1;R\x1b[;1R\x1b[12345;1R", 0, false, 0,
         Unknown},
        {"nothing", both, "", "", 0, false, 0, Unknown},
        {"a held start given back", both, "x\x1b[12;", "x\x1b[12;", 0, false, 0, Unknown},
        {"more answers than asked for", screen, "\x1b[7;3R\x1b[1;80R\x1b[2;1R\x1b[2;2R\x1b[9;9R", "", 4, false, 80,
         AtOnce},
    };
    for (const auto& c : cases) {
        // Runs up to and including the full size, so the uncut input is covered and the empty case
        // still gets one round.
        for (std::size_t split = 0; split <= c.input.size(); ++split) {
            SCOPED_TRACE(std::string(c.name) + ", split at " + std::to_string(split));
            const Result r = probe(c.asks, c.input, split);
            EXPECT_EQ(r.keys, c.keys);
            EXPECT_EQ(r.answers, c.answers);
            EXPECT_EQ(r.utf8, c.utf8);
            EXPECT_EQ(r.width, c.width);
            EXPECT_EQ(r.wrap, c.wrap);
        }
    }
}

// After the decision a late answer is still taken out when it comes whole, and nothing is
// held from one piece of input to the next (a caller's ESC goes on at once).
TEST(TerminalProbe, AfterTheDecisionNothingIsHeld) {
    TerminalProbe p(TerminalProbe::Asks::CodePageAndScreen);
    std::string keys;
    // Decided before any input came, so nothing is held and keys stays empty.
    p.decide(keys);
    const std::string late = "\x1b[2;1R";
    p.from_caller(reinterpret_cast<const uint8_t*>(late.data()), late.size(), keys);
    EXPECT_EQ(keys, "");
    // The late answer still counts, though it came after the decision.
    EXPECT_EQ(p.answers(), 1);
    const std::string esc = "\x1b";
    p.from_caller(reinterpret_cast<const uint8_t*>(esc.data()), esc.size(), keys);
    // No later decide() would release a held byte here, so the ESC has to be in keys as soon as
    // the call returns. Before the decision it could have been the start of an answer.
    EXPECT_EQ(keys, "\x1b");
}
