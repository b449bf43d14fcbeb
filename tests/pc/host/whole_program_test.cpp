// The stand-in PC around a whole program on a terminal: the sysop's console with its keys,
// and a caller's line on the standard streams that start-up messages never reach.
#include <gtest/gtest.h>

#include "tests/support/pty_screen.h"

using test_support::PtyOptions;
using test_support::PtyScreen;

namespace {
PtyOptions probe(const char* mode, std::vector<std::pair<std::string, std::string>> env) {
    PtyOptions o;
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
    screen.send("s");                                 // the terminal goes to a child and back
    EXPECT_TRUE(screen.wait_for_text("child-ran"));
    EXPECT_TRUE(screen.wait_for_text("READY"));
    EXPECT_TRUE(screen.wait_for_row_text(3, want)) << screen.text();
    screen.send("\x1b");                              // Esc alone
    EXPECT_EQ(screen.wait_exit(), 0);
    EXPECT_TRUE(screen.wait_for_text("\u25A0 probe starting")) << screen.text();   // the plain start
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
