#include <gtest/gtest.h>

#include <string>

#include "setup/console.h"
#include "tests/setup/setup_fixture.h"

namespace {

class ConsoleTest : public SetupTest {};

TEST_F(ConsoleTest, WindowScrollsWithinItsRowsOnly) {
    console_write_text("above");
    console_set_window(3, 1, 5, 80);
    console_write_text("one\ntwo\nthree\nfour");
    EXPECT_EQ(row(1), "above");
    EXPECT_EQ(row(3), "two");
    EXPECT_EQ(row(4), "three");
    EXPECT_EQ(row(5), "four");
    EXPECT_EQ(row(6), "");
    EXPECT_EQ(screen().cursor_row(), 5);
    EXPECT_EQ(screen().cursor_col(), 5);
}

TEST_F(ConsoleTest, PositionAndWindowAreClampedToTheScreen) {
    console_set_window(20, 0, 40, 99);
    EXPECT_EQ(screen().window_top(), 20);
    EXPECT_EQ(screen().window_left(), 1);
    EXPECT_EQ(screen().window_bottom(), 25);
    EXPECT_EQ(screen().window_right(), 80);
    console_set_position(8, 36);  // the window has six rows
    EXPECT_EQ(screen().cursor_row(), 25);
    EXPECT_EQ(screen().cursor_col(), 36);
    console_write_text("x");
    EXPECT_EQ(row(25), std::string(35, ' ') + "x");
}

TEST_F(ConsoleTest, WrapOnContinuesOnTheNextRowAndOffDropsThePastEdge) {
    console_set_wrap(true);
    console_write_text(std::string(80, 'a') + "b");
    EXPECT_EQ(row(1), std::string(80, 'a'));
    EXPECT_EQ(row(2), "b");

    console_clear_screen();
    console_set_wrap(false);
    console_write_text(std::string(80, 'a') + "b");
    EXPECT_EQ(row(1), std::string(80, 'a'));
    EXPECT_EQ(row(2), "");
    EXPECT_EQ(screen().cursor_col(), 80);
    console_write_text("\nc");
    EXPECT_EQ(row(2), "c");
}

TEST_F(ConsoleTest, FullRowWithWrapAtTheBottomScrollsTheWindow) {
    console_set_wrap(true);
    console_set_window(24, 1, 25, 80);
    console_write_text("top\n" + std::string(80, '-'));
    EXPECT_EQ(row(24), std::string(80, '-'));
    EXPECT_EQ(row(25), "");
    EXPECT_EQ(screen().cursor_row(), 25);
    EXPECT_EQ(screen().cursor_col(), 1);
}

TEST_F(ConsoleTest, LineIsEchoedAndBackspaceTakesBackAcrossAWrap) {
    console_set_wrap(true);
    console_write_text(std::string(78, '.'));
    keys.type("abc\b\b\bxy\bz\n");
    EXPECT_EQ(console_read_line(81), "xz");
    EXPECT_EQ(row(1), std::string(78, '.') + "xz");
    EXPECT_EQ(row(2), "");
    EXPECT_EQ(screen().cursor_row(), 3);  // Enter after the wrap: a new row
    EXPECT_EQ(screen().cursor_col(), 1);
}

TEST_F(ConsoleTest, LineStopsTakingKeysAtItsLimitAndIgnoresControls) {
    keys.type(std::string(90, 'k') + "\x1b\t\n");
    std::string line = console_read_line(81);
    EXPECT_EQ(line, std::string(81, 'k'));
    keys.type("\b\b\n");
    EXPECT_EQ(console_read_line(81), "");
}

TEST_F(ConsoleTest, RunningOutOfKeysIsReported) {
    keys.type("ab");
    EXPECT_THROW(console_read_line(81), ConsoleInputEnded);
}

TEST_F(ConsoleTest, GlyphsOfCodePage437AreShownAsUnicode) {
    console_write_chars("\xF9\xC4\xFE\x01\x7F\x82", 6);
    EXPECT_EQ(row(1), "\u2219\u2500\u25A0\u263A\u2302\u00E9");
}

}  // namespace
