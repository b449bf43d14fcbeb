// The built nrvsetup on a pseudo-terminal, as a sysop would run it.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "tests/support/pty_screen.h"
#include "tests/support/run_program.h"

namespace {

using test_support::PtyOptions;
using test_support::PtyScreen;

class NrvsetupProgram : public ::testing::Test {
protected:
    void SetUp() override {
        char pattern[] = "/tmp/nrvsetup-pty-XXXXXX";
        const char* made = ::mkdtemp(pattern);
        ASSERT_NE(made, nullptr);
        dir = made;
    }
    void TearDown() override {
        std::error_code ignored;
        std::filesystem::remove_all(dir, ignored);
    }
    PtyOptions options() const {
        return PtyOptions{.program = NRVSETUP_PROGRAM,
                          .args = {},
                          .env = {{"LANG", "C.UTF-8"}, {"LC_ALL", "C.UTF-8"}},
                          .cwd = dir};
    }
    std::string read_file(const std::string& name) const {
        std::ifstream in(dir + "/" + name, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    std::string dir;
};

TEST_F(NrvsetupProgram, MenuSetupWithTypedAnswersAndQuit) {
    std::filesystem::copy_file(NRVSETUP_BUILT_INI, dir + "/nrvsetup.ini");
    PtyScreen screen(options());
    ASSERT_TRUE(screen.started()) << screen.error();

    ASSERT_TRUE(screen.wait_for_text("Quality Software for the future!")) << screen.text();
    EXPECT_NE(screen.row(4).find("\u2219"), std::string::npos) << screen.row(4);
    ASSERT_TRUE(screen.wait_for_row_text(24, "Press any key to continue..."));
    screen.send(" ");

    ASSERT_TRUE(screen.wait_for_row_text(9, "Choice [S,R,C,Q]")) << screen.text();
    EXPECT_EQ(screen.row(1), "Norvale All-Purpose Setup Utility");
    EXPECT_EQ(screen.cell(2, 1), "\u2500");
    EXPECT_EQ(screen.row(3), "(S) Setup Program");
    EXPECT_EQ(screen.row(6), "(Q) Quit");
    EXPECT_EQ(screen.foreground(3, 1), 6);    // cyan
    EXPECT_EQ(screen.foreground(3, 2), 15);   // bright white
    EXPECT_EQ(screen.foreground(2, 1), 14);   // light cyan (terminal colour 14)

    screen.send("s");
    ASSERT_TRUE(screen.wait_for_row_text(13, "What is the name of the BBS?")) << screen.text();
    EXPECT_EQ(screen.row(11), "Quillo 1.0");
    screen.send("Night Owx\x7fl BBS\r");
    ASSERT_TRUE(screen.wait_for_text("What is the name of the SysOp?")) << screen.text();
    EXPECT_NE(screen.text().find("What is the name of the BBS?  Night Owl BBS"), std::string::npos);
    screen.send("Ann Caf\u00e9\r");
    ASSERT_TRUE(screen.wait_for_text("What is the locked COM port rate?"));
    screen.send("38400\r");
    ASSERT_TRUE(screen.wait_for_row_text(25, "8. DOOR32.SYS")) << screen.text();
    EXPECT_EQ(screen.row(24), "7. PCBoard");
    EXPECT_EQ(screen.cursor(), std::make_pair(17, 36));
    screen.send("x3");
    ASSERT_TRUE(screen.wait_for_text("Where is the dropfile located")) << screen.text();
    EXPECT_EQ(screen.row(16), "What dropfile do you want to use?  3");
    screen.send("/srv/bbs/node1/\r");

    // The menu drawn anew: the choice line stands alone again.
    ASSERT_TRUE(screen.wait_until([&] { return screen.row(9) == "Choice [S,R,C,Q]"; }))
        << screen.text();
    EXPECT_EQ(screen.row(11), "");
    EXPECT_EQ(read_file("quillo.cfg"),
              "WWIV\r\n/srv/bbs/node1/\r\nNight Owl BBS\r\nAnn Caf\x82\r\n38400\r\n");

    screen.send("q");
    EXPECT_EQ(screen.wait_exit(), 0);
    // The last screen stays readable on the terminal.
    EXPECT_NE(screen.text().find("Choice [S,R,C,Q] Quit"), std::string::npos) << screen.text();
}

TEST_F(NrvsetupProgram, MissingIniShowsS1001AndEndsAfterAKey) {
    // A copy of the program with no settings beside it or in a share directory above it.
    std::filesystem::create_directory(dir + "/bin");
    std::filesystem::copy_file(NRVSETUP_PROGRAM, dir + "/bin/nrvsetup");
    PtyOptions o = options();
    o.program = dir + "/bin/nrvsetup";
    PtyScreen screen(o);
    ASSERT_TRUE(screen.started()) << screen.error();
    ASSERT_TRUE(screen.wait_for_text("Press any key to continue...")) << screen.text();
    EXPECT_EQ(screen.row(2), "Error #S1001 - Setup INI File Missing or Corrupt!");
    EXPECT_EQ(screen.foreground(2, 1), 1);  // red
    screen.send("\r");
    EXPECT_EQ(screen.wait_exit(), 0);
    EXPECT_NE(screen.text().find("Please report to Norvale"), std::string::npos) << screen.text();
}

// Started in a directory without settings, the program takes those beside itself: the built
// one here, as in a door's directory that cmake --install filled.
TEST_F(NrvsetupProgram, SettingsBesideTheProgramWhenTheDirectoryHasNone) {
    PtyScreen screen(options());
    ASSERT_TRUE(screen.started()) << screen.error();
    ASSERT_TRUE(screen.wait_for_row_text(24, "Press any key to continue...")) << screen.text();
    screen.send(" ");
    ASSERT_TRUE(screen.wait_for_row_text(9, "Choice [S,R,C,Q]")) << screen.text();
    screen.send("q");
    EXPECT_EQ(screen.wait_exit(), 0);
}

struct ArgumentCase {
    const char* what;
    std::vector<std::string> args;
    int status;
    std::string out, err;
};
void PrintTo(const ArgumentCase& c, std::ostream* out) { *out << c.what; }

class NrvsetupArguments : public ::testing::TestWithParam<ArgumentCase> {};

// Away from a terminal: --help and --version answer, anything else still needs the terminal.
TEST_P(NrvsetupArguments, PrintAndExit) {
    const ArgumentCase& c = GetParam();
    test_support::ProgramRun run =
        test_support::run_program({.program = NRVSETUP_PROGRAM, .args = c.args});
    EXPECT_EQ(run.status, c.status);
    EXPECT_EQ(run.out.substr(0, c.out.size()), c.out) << run.out;
    EXPECT_EQ(run.err, c.err);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, NrvsetupArguments,
    ::testing::Values(
        ArgumentCase{"help", {"--help"}, 0, "Usage: nrvsetup\n", ""},
        ArgumentCase{"version", {"--version"}, 0, "nrvsetup (Quillo) " QUILLO_VERSION "\n", ""},
        ArgumentCase{"other", {"--HELP"}, 1, "", "nrvsetup: needs a terminal on standard input and output\n"},
        ArgumentCase{"none", {}, 1, "", "nrvsetup: needs a terminal on standard input and output\n"}),
    [](const auto& test) { return std::string(test.param.what); });

// The menu's colours on the terminals sysops use: an 8-colour terminal shows the bright ones bold.
class NrvsetupOnTerminal : public NrvsetupProgram, public ::testing::WithParamInterface<const char*> {};

TEST_P(NrvsetupOnTerminal, MenuInItsColours) {
    std::filesystem::copy_file(NRVSETUP_BUILT_INI, dir + "/nrvsetup.ini");
    PtyOptions o = options();
    o.term = GetParam();
    PtyScreen screen(o);
    ASSERT_TRUE(screen.started()) << screen.error();
    ASSERT_TRUE(screen.wait_for_row_text(24, "Press any key to continue...")) << screen.text();
    screen.send(" ");
    ASSERT_TRUE(screen.wait_for_row_text(9, "Choice [S,R,C,Q]")) << screen.text();
    struct Cell {
        int row, column, colour;
    } cells[] = {{3, 1, 6}, {3, 2, 15}, {2, 1, 14}, {9, 1, 6}};
    for (const Cell& c : cells) {
        PtyScreen::Look look = screen.look(c.row, c.column);
        int seen = look.bold && look.foreground >= 0 && look.foreground < 8 ? look.foreground + 8
                                                                              : look.foreground;
        EXPECT_EQ(seen, c.colour) << "row " << c.row << " column " << c.column;
        EXPECT_EQ(look.background, 0) << "row " << c.row << " column " << c.column;
    }
    screen.send("q");
    EXPECT_EQ(screen.wait_exit(), 0);
}

INSTANTIATE_TEST_SUITE_P(Terminals, NrvsetupOnTerminal,
                         ::testing::Values("linux", "xterm", "xterm-256color", "screen",
                                           "tmux-256color"),
                         [](const auto& test) {
                             std::string name = test.param;
                             for (char& c : name)
                                 if (c == '-') c = '_';
                             return name;
                         });

}  // namespace
