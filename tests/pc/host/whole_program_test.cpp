// The stand-in PC around a whole program on a terminal: the sysop's console with its keys,
// and a caller's line on the standard streams that start-up messages never reach.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "tests/support/pty_screen.h"

using test_support::PtyOptions;
using test_support::PtyScreen;

namespace {
PtyOptions probe(const char* mode, std::vector<std::pair<std::string, std::string>> env,
                 const char* term = "xterm-256color") {
    PtyOptions o;
    o.term = term;
    o.program = CONSOLE_PROBE;
    o.args = {mode};
    env.emplace_back("LANG", "C.UTF-8");
    env.emplace_back("LC_ALL", "C.UTF-8");
    o.env = env;
    return o;
}
}  // namespace

TEST(WholeProgram, SysopConsoleDrawsVideoMemoryAndReadsKeys) {
    PtyScreen screen(probe("keys", {{"QUILLO_CLOCK", "real"}}));
    ASSERT_TRUE(screen.started()) << screen.error();
    ASSERT_TRUE(screen.wait_for_text("READY"));
    EXPECT_EQ(screen.foreground(1, 1), 11);           // yellow (bright) on blue, attribute 1Eh
    EXPECT_EQ(screen.row(2), "");
    // Terminal keys, as xterm sends them in keypad mode.
    screen.send("x\r");
    screen.send("\x1bOP");                            // F1
    screen.send("\x1b[17~");                          // F6
    screen.send("\x1b[21~");                          // F10
    screen.send("\x1bOA");                            // Up
    screen.send("\x1bOH");                            // Home
    screen.send("\x1b" "d");                          // Alt-D
    screen.send("\x7f");                              // Backspace
    const char* want = "2D78 1C0D 3B00 4000 4400 4800 4700 2000 0E08";
    EXPECT_TRUE(screen.wait_for_row_text(3, want)) << screen.text();
    screen.send("\x1b");                              // Esc alone
    EXPECT_EQ(screen.wait_exit(), 0);
    EXPECT_TRUE(screen.wait_for_text("\u25A0 probe starting")) << screen.text();   // the plain start
}

TEST(WholeProgram, KeySequencesTheTerminalDescriptionLacksStillArriveAsKeys) {
    // vt100 names none of these: ncurses hands them over byte by byte.
    PtyScreen screen(probe("keys", {{"QUILLO_CLOCK", "real"}}, "vt100"));
    ASSERT_TRUE(screen.started()) << screen.error();
    ASSERT_TRUE(screen.wait_for_text("READY"));
    screen.send("\x1b[1~");                           // Home
    screen.send("\x1b[17~");                          // F6
    screen.send("\x1b" "d");                          // Alt-D
    screen.send("\x1b[1;5D");                         // Ctrl-Left: no such key, dropped whole
    screen.send("x");
    screen.send("\x1b[4~");                           // End
    const char* want = "4700 4000 2000 2D78 4F00";
    EXPECT_TRUE(screen.wait_for_row_text(3, want)) << screen.text();
    screen.send("\x1b");                              // Esc alone
    EXPECT_EQ(screen.wait_exit(), 0);
}

// The DOS shell finds the screen the program left: what it wrote last, the cursor under it.
TEST(WholeProgram, ShellGetsTheScreenDownToTheCursorAndTheScreenComesBackWhole) {
    char dir_template[] = "/tmp/quillo-shell-XXXXXX";
    ASSERT_NE(mkdtemp(dir_template), nullptr);
    std::filesystem::path dir = dir_template;
    struct RemoveAtEnd {
        std::filesystem::path dir;
        ~RemoveAtEnd() { std::filesystem::remove_all(dir); }
    } remove_at_end{dir};
    std::filesystem::path shell = dir / "shell";
    {
        std::ofstream script(shell);
        // A prompt, then a line read in the terminal's normal mode; a command line runs.
        script << "#!/bin/sh\n[ \"$1\" = -c ] && exec /bin/sh \"$@\"\nprintf 'PROMPT>'\nread line\n";
    }
    std::filesystem::permissions(shell, std::filesystem::perms::owner_all);

    for (const char* term : {"xterm-256color", "vt100"}) {
        SCOPED_TRACE(term);
        PtyScreen screen(probe("keys", {{"QUILLO_CLOCK", "real"}, {"QUILLO_SHELL", shell}}, term));
        ASSERT_TRUE(screen.started()) << screen.error();
        ASSERT_TRUE(screen.wait_for_text("READY"));
        screen.send("d");
        ASSERT_TRUE(screen.wait_for_text("PROMPT>")) << screen.text();
        EXPECT_EQ(screen.row(1), "Type EXIT to return to the door.....");
        EXPECT_EQ(screen.row(2), "PROMPT>");
        EXPECT_EQ(screen.cursor(), std::make_pair(2, 8));
        EXPECT_EQ(screen.text().find("READY"), std::string::npos) << screen.text();
        screen.send("EXIT\r");
        ASSERT_TRUE(screen.wait_for_text("BACK")) << screen.text();
        // Repainted from video memory: the shell's lines are gone.
        EXPECT_EQ(screen.row(1), "Type EXIT to return to the door.....");
        EXPECT_EQ(screen.row(2), "") << screen.text();
        // Once more, with a command line: its output, then the screen back without it.
        screen.send("s");
        EXPECT_TRUE(screen.wait_for_row_text(2, "child-ran")) << screen.text();
        EXPECT_TRUE(screen.wait_until([&] {
            return screen.row(2).empty() && screen.row(10) == "BACK";
        })) << screen.text();
        screen.send("\x1b");
        EXPECT_EQ(screen.wait_exit(), 0);
    }
}

TEST(WholeProgram, CallerOnStandardStreamsGetsNoStartupMessages) {
    // The terminal is the caller's line here, so the sysop's console is headless and the
    // start-up message has nowhere to go but away from the caller.
    PtyScreen screen(probe("line", {{"QUILLO_COM1", "stdio"}}));
    ASSERT_TRUE(screen.started()) << screen.error();
    ASSERT_TRUE(screen.wait_for_text("OK>"));
    screen.send("abc");
    EXPECT_TRUE(screen.wait_for_text("ABC")) << screen.text();
    EXPECT_EQ(screen.text().find("startup"), std::string::npos) << screen.text();
    EXPECT_EQ(screen.text().find("abc"), std::string::npos);   // raw line: no terminal echo
    screen.send("q");
    EXPECT_EQ(screen.wait_exit(), 0);
}

TEST(WholeProgram, BadSettingIsOneLineAndExitCode1) {
    PtyScreen screen(probe("keys", {{"QUILLO_ADAPTER", "hercules"}}));
    ASSERT_TRUE(screen.started()) << screen.error();
    EXPECT_EQ(screen.wait_exit(), 1);
    EXPECT_TRUE(screen.wait_for_text("QUILLO_ADAPTER=\"hercules\": expected vga, ega, cga or mono"))
        << screen.text();
}
