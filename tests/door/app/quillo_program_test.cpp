// The built door on a pseudo-terminal, as a sysop runs it for a local logon: its screen read
// back through a terminal emulator, its message file on disk.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "tests/support/pty_screen.h"

namespace {

std::string read_bytes(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// The row on which text stands, or 0.
int row_of(const test_support::PtyScreen& screen, const std::string& text) {
    for (int r = 1; r <= screen.rows(); ++r)
        if (screen.row(r).find(text) != std::string::npos) return r;
    return 0;
}

// Pumps the terminal until the whole screen satisfies done: a redraw reaches the terminal row by
// row, so one text being there does not yet mean that the rest of the screen is current.
template <typename Done>
bool wait_until(test_support::PtyScreen& screen, Done done) {
    for (int i = 0; i < 600; ++i) {
        if (done(screen.text())) return true;
        screen.pump(std::chrono::milliseconds(50));
    }
    return done(screen.text());
}

bool has(const std::string& text, const char* part) { return text.find(part) != std::string::npos; }

}  // namespace

class QuilloProgramTest : public ::testing::Test {
protected:
    void SetUp() override {
        char pattern[] = "/tmp/quillo-program-XXXXXX";
        ASSERT_NE(::mkdtemp(pattern), nullptr);
        dir = pattern;
        std::filesystem::copy(QUILLO_DEFAULT_SETUP, dir, std::filesystem::copy_options::recursive);
    }
    void TearDown() override {
        std::error_code ignored;
        std::filesystem::remove_all(dir, ignored);
    }
    std::filesystem::path dir;
};

TEST_F(QuilloProgramTest, LocalVisitPostsAMessage) {
    test_support::PtyScreen screen({
        .program = QUILLO_PROGRAM,
        .args = {"quillo.cfg", "LOCAL"},
        .env = {{"QUILLO_DRIVE_C", dir.string()}, {"TMP", "C:\\"}},
        .cwd = dir.string(),
    });
    ASSERT_TRUE(screen.started()) << screen.error();

    ASSERT_TRUE(screen.wait_for_text("Please enter your name:")) << screen.text();
    screen.send("Ann Author\r");
    ASSERT_TRUE(screen.wait_for_text("Would you like to post a message? (yes/No)")) << screen.text();
    EXPECT_TRUE(screen.wait_for_text("There is no current message!"));

    screen.send("Y");
    ASSERT_TRUE(screen.wait_for_text("Abort your message.")) << screen.text();
    screen.send("Hello |14yellow\r");
    screen.send("|B1|15on blue\r");
    screen.send("/S\r");

    // The main screen again, drawn whole: the help screen's last row is gone.
    ASSERT_TRUE(wait_until(screen, [](const std::string& text) {
        return has(text, "Written by: Ann Author") && has(text, "Would you like to post a message?") &&
               !has(text, "Abort your message.");
    })) << screen.text();
    const int hello = row_of(screen, "Hello yellow");
    ASSERT_GT(hello, 0) << screen.text();
    EXPECT_EQ(screen.row(hello), "Hello yellow");
    EXPECT_EQ(screen.row(hello + 1), "on blue");
    EXPECT_NE(screen.foreground(hello, 1), screen.foreground(hello, 7));   // "yellow" is coloured
    EXPECT_EQ(row_of(screen, "/S"), 0) << screen.text();                   // the terminator is not shown

    screen.send("N");
    ASSERT_TRUE(screen.wait_for_text("Press any key to continue...")) << screen.text();
    screen.send(" ");
    EXPECT_EQ(screen.wait_exit(), 0);

    EXPECT_EQ(read_bytes(dir / "quillo.dat"),
              "Ann Author\r\nHello |14yellow\r\n|B1|15on blue\r\n/S\r\n");
    for (const auto& entry : std::filesystem::directory_iterator(dir)) {
        const std::string name = entry.path().filename().string();
        EXPECT_TRUE(name == "quillo.cfg" || name == "quillo.dat") << "left behind: " << name;
    }
}

// The main screen and the status bar in their colours on the terminals sysops use, the status
// bar's last column included.
struct TerminalCase {
    const char* term;
};

// Shown in test listings and failure messages instead of the bytes of the case.
void PrintTo(const TerminalCase& c, std::ostream* os) { *os << "TERM=" << c.term; }

class QuilloOnTerminal : public QuilloProgramTest,
                         public ::testing::WithParamInterface<TerminalCase> {};

namespace {

// A cell's colours as a person sees them: on an 8-colour terminal a bold foreground is the
// bright one. Palette numbers (red before blue), -1 for the terminal's default.
std::pair<int, int> seen_colours(const test_support::PtyScreen& screen, int row, int column) {
    test_support::PtyScreen::Look look = screen.look(row, column);
    int fg = look.foreground, bg = look.background;
    if (look.reverse) std::swap(fg, bg);
    if (look.bold && fg >= 0 && fg < 8) fg += 8;
    return {fg, bg};
}

constexpr int BLACK = 0, CYAN = 6, GREY = 7, DARK_GREY = 8, BRIGHT_WHITE = 15;

}  // namespace

TEST_P(QuilloOnTerminal, MainScreenAndStatusBarInTheirColours) {
    test_support::PtyScreen screen({
        .program = QUILLO_PROGRAM,
        .args = {"quillo.cfg", "LOCAL"},
        .env = {{"QUILLO_DRIVE_C", dir.string()}, {"LANG", "C.UTF-8"}, {"LC_ALL", "C.UTF-8"}},
        .cwd = dir.string(),
        .term = GetParam().term,
    });
    ASSERT_TRUE(screen.started()) << screen.error();
    ASSERT_TRUE(screen.wait_for_text("Please enter your name:")) << screen.text();
    screen.send("Ann Author\r");
    ASSERT_TRUE(screen.wait_for_text("Would you like to post a message?")) << screen.text();
    const int question = row_of(screen, "Would you like");
    struct Cell {
        int row, column;
        std::pair<int, int> colours;
    } cells[] = {
        {1, 1, {BRIGHT_WHITE, CYAN}},    // the title bar
        {1, 40, {BRIGHT_WHITE, CYAN}},
        {1, 74, {DARK_GREY, BLACK}},     // its shadow
        {question, 1, {CYAN, BLACK}},
        {24, 1, {BLACK, GREY}},          // the status bar, to its last cell
        {24, 80, {BLACK, GREY}},
        {25, 1, {BLACK, GREY}},
        {25, 80, {BLACK, GREY}},
    };
    EXPECT_TRUE(screen.wait_until([&] {
        for (const Cell& c : cells)
            if (seen_colours(screen, c.row, c.column) != c.colours) return false;
        return true;
    })) << screen.text();
    for (const Cell& c : cells) {
        auto [fg, bg] = seen_colours(screen, c.row, c.column);
        EXPECT_EQ(fg, c.colours.first) << "row " << c.row << " column " << c.column;
        EXPECT_EQ(bg, c.colours.second) << "row " << c.row << " column " << c.column;
    }
    screen.send("N");
    ASSERT_TRUE(screen.wait_for_text("Press any key to continue...")) << screen.text();
    screen.send(" ");
    EXPECT_EQ(screen.wait_exit(), 0);
}

INSTANTIATE_TEST_SUITE_P(Terminals, QuilloOnTerminal,
                         ::testing::Values(TerminalCase{"linux"}, TerminalCase{"xterm"},
                                           TerminalCase{"xterm-256color"}, TerminalCase{"screen"},
                                           TerminalCase{"tmux-256color"}),
                         [](const auto& test) {
                             std::string name = test.param.term;
                             for (char& c : name)
                                 if (c == '-') c = '_';
                             return name;
                         });
