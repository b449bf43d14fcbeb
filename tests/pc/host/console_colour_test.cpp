// The sysop's console on the terminals sysops use, read back through a terminal emulator: every
// PC attribute in its colours, the last cell of the screen included, and a terminal too small
// for the PC's screen.
#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "tests/support/pty_screen.h"

using test_support::PtyOptions;
using test_support::PtyScreen;

namespace {

constexpr int ROWS = 25, COLUMNS = 80;

PtyOptions colour_probe(const char* term, int rows = ROWS, int columns = COLUMNS) {
    PtyOptions o;
    o.program = CONSOLE_PROBE;
    o.args = {"colours"};
    o.term = term;
    o.rows = rows;
    o.cols = columns;
    o.env = {{"QUILLO_CLOCK", "real"}, {"LANG", "C.UTF-8"}, {"LC_ALL", "C.UTF-8"}};
    return o;
}

// The colour a person sees, in the terminal's palette: on an 8-colour terminal a bold
// foreground is the bright one (as the Linux console shows it).
struct Seen {
    int foreground, background;
    bool blink;
    bool operator==(const Seen&) const = default;
};

Seen seen(const PtyScreen::Look& look) {
    int fg = look.foreground, bg = look.background;
    if (look.reverse) std::swap(fg, bg);
    if (look.bold && fg >= 0 && fg < 8) fg += 8;
    return {fg, bg, look.blink};
}

// What a PC attribute should look like, blink enabled: PC colour numbers run blue before red,
// the terminal's palette red before blue.
Seen wanted(int attribute) {
    static constexpr int PALETTE[8] = {0, 4, 2, 6, 1, 5, 3, 7};
    return {PALETTE[attribute & 7] + (attribute & 8), PALETTE[(attribute >> 4) & 7],
            (attribute & 0x80) != 0};
}

std::string describe(const Seen& s) {
    std::ostringstream out;
    out << "fg " << s.foreground << " bg " << s.background << (s.blink ? " blink" : "");
    return out.str();
}

// The probe writes attribute n % 256 into cell n, its letter 'A' + n % 26.
std::string mismatches(const PtyScreen& screen) {
    std::string out;
    int shown = 0;
    for (int n = 0; n < ROWS * COLUMNS; ++n) {
        int row = n / COLUMNS + 1, column = n % COLUMNS + 1;
        std::string letter(1, static_cast<char>('A' + n % 26));
        Seen got = seen(screen.look(row, column)), want = wanted(n % 256);
        if (got == want && screen.cell(row, column) == letter) continue;
        if (shown++ < 8) {
            out += "row " + std::to_string(row) + " column " + std::to_string(column) + ": '" +
                   screen.cell(row, column) + "' " + describe(got) + ", want '" + letter + "' " +
                   describe(want) + "\n";
        }
    }
    return out;
}

struct TerminalCase {
    const char* term;
};

// Shown in test listings and failure messages instead of the bytes of the case.
void PrintTo(const TerminalCase& c, std::ostream* os) { *os << "TERM=" << c.term; }

class ConsoleColours : public ::testing::TestWithParam<TerminalCase> {};

}  // namespace

TEST_P(ConsoleColours, EveryAttributeInItsColoursToTheLastCell) {
    PtyScreen screen(colour_probe(GetParam().term));
    ASSERT_TRUE(screen.started()) << screen.error();
    bool whole = screen.wait_until([&] { return mismatches(screen).empty(); });
    EXPECT_TRUE(whole) << mismatches(screen) << screen.text();
    // The status rows to their last column: 24 and 25 at column 80.
    EXPECT_EQ(screen.cell(24, 80), std::string(1, 'A' + (23 * 80 + 79) % 26));
    EXPECT_EQ(screen.cell(25, 80), std::string(1, 'A' + (24 * 80 + 79) % 26));
    screen.send("\x1b");
    EXPECT_EQ(screen.wait_exit(), 0);
}

INSTANTIATE_TEST_SUITE_P(Terminals, ConsoleColours,
                         ::testing::Values(TerminalCase{"linux"}, TerminalCase{"xterm"},
                                           TerminalCase{"xterm-256color"}, TerminalCase{"screen"},
                                           TerminalCase{"tmux"}, TerminalCase{"tmux-256color"}),
                         [](const auto& test) {
                             std::string name = test.param.term;
                             for (char& c : name)
                                 if (c == '-') c = '_';
                             return name;
                         });

TEST(ConsoleSize, TooSmallSaysSoShowsTheTopLeftAndARepaintFollowsAResize) {
    PtyScreen screen(colour_probe("xterm-256color", 20, 60));
    ASSERT_TRUE(screen.started()) << screen.error();
    ASSERT_TRUE(screen.wait_for_row_text(20, "80 x 25")) << screen.text();
    EXPECT_EQ(screen.text().find("80 x 25"), screen.text().rfind("80 x 25"));  // one line
    // Above it, the top-left part of the PC's screen in its colours.
    std::string row1;
    for (int n = 0; n < 60; ++n) row1 += static_cast<char>('A' + n % 26);
    EXPECT_EQ(screen.row(1), row1);
    EXPECT_EQ(screen.cell(19, 60), std::string(1, 'A' + (18 * 80 + 59) % 26));
    EXPECT_EQ(seen(screen.look(19, 60)), wanted((18 * 80 + 59) % 256));

    screen.resize(ROWS, COLUMNS);
    bool whole = screen.wait_until([&] { return mismatches(screen).empty(); });
    EXPECT_TRUE(whole) << mismatches(screen) << screen.text();
    EXPECT_EQ(screen.text().find("80 x 25"), std::string::npos) << screen.text();

    screen.resize(24, COLUMNS);  // one row short
    EXPECT_TRUE(screen.wait_for_row_text(24, "80 x 25")) << screen.text();
    screen.send("\x1b");
    EXPECT_EQ(screen.wait_exit(), 0);
}

// The note is never cut mid-word: each width gets the longest wording that fits it whole.
TEST(ConsoleSize, TheNoteFitsEachWidthWhole) {
    struct Size {
        int rows, columns;
        const char* note;
    };
    const Size sizes[] = {
        {24, 100,
         "Terminal 100 x 24 is smaller than the PC's 80 x 25 screen: its top-left part is shown"},
        {24, 80, "Terminal 80 x 24 is smaller than the PC's 80 x 25 screen: top-left part shown"},
        {20, 60, "Terminal 60 x 20 < PC's 80 x 25: top-left part shown"},
        {12, 30, "30 x 12 < 80 x 25"},
        {12, 12, "Too small"},
        {12, 6, "Too sm"},
    };
    PtyScreen screen(colour_probe("xterm-256color", 24, 100));
    ASSERT_TRUE(screen.started()) << screen.error();
    for (const Size& size : sizes) {
        screen.resize(size.rows, size.columns);
        EXPECT_TRUE(screen.wait_until([&] { return screen.row(size.rows) == size.note; }))
            << size.columns << " x " << size.rows << ":\n" << screen.text();
    }
    screen.send("\x1b");
    EXPECT_EQ(screen.wait_exit(), 0);
}
