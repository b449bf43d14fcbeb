// Door output and colour on the local screen, with ANSI on and off.
#include "door/kit/console/door_output.h"

#include <string>

#include "door/kit/console/screen.h"
#include "tests/support/kit_fixture.h"

namespace host = pc::host;

namespace {

class DoorOutputTest : public KitTest {
protected:
    void SetUp() override {
        KitTest::SetUp();
        screen_init();
        screen_fill(1, 1, 25, 80, ' ', 0x07);
        cursor_goto(1, 1);
    }
};

struct AnsiCase {
    int attribute;
    const char* sequence;
};

TEST(AttributeToAnsi, WorkedExamples) {
    const AnsiCase cases[] = {
        {7, "\x1b[0;37;40m"},     {14, "\x1b[0;1;33;40m"},    {31, "\x1b[0;1;37;44m"},
        {147, "\x1b[0;5;36;44m"}, {0, "\x1b[0;30;40m"},       {0x46, "\x1b[0;33;41m"},
        {255, "\x1b[0;5;1;37;47m"},
    };
    for (const AnsiCase& c : cases) {
        char out[15];
        EXPECT_EQ(attribute_to_ansi(c.attribute, out), out);
        EXPECT_STREQ(out, c.sequence) << c.attribute;
    }
    char longest[15];
    EXPECT_EQ(std::string(attribute_to_ansi(255, longest)).size(), 14u);
}

TEST_F(DoorOutputTest, SetColourColoursTheLocalScreen) {
    door_set_colour(14, 0);
    door_puts("A");
    EXPECT_EQ(door_current_foreground(), 14);
    EXPECT_EQ(door_current_background(), 0);
    door_set_colour(3, 9);
    door_puts("B");
    EXPECT_EQ(door_current_foreground(), 3);
    EXPECT_EQ(door_current_background(), 9);
    EXPECT_EQ(host::video_attribute(1, 1), 0x0E);
    EXPECT_EQ(host::video_attribute(1, 2), 0x93);
}

TEST_F(DoorOutputTest, WithAnsiOffColourAndGotoDoNothing) {
    door_set_colour(12, 1);
    door_state.ansi_enabled = 0;
    cursor_goto(5, 5);
    door_set_colour(14, 0);
    door_goto(33, 11);
    door_puts("x");
    EXPECT_EQ(door_current_foreground(), 12);
    EXPECT_EQ(door_current_background(), 1);
    EXPECT_EQ(host::video_attribute(5, 5), 0x1C);
    EXPECT_EQ(host::cursor_row(), 5);
    EXPECT_EQ(host::cursor_column(), 6);
}

TEST_F(DoorOutputTest, TextCarryingColourChangesItEvenWithAnsiOff) {
    door_state.ansi_enabled = 0;
    door_puts("\x1b[1;32;41m");
    EXPECT_EQ(door_current_foreground(), 10);
    EXPECT_EQ(door_current_background(), 4);
}

TEST_F(DoorOutputTest, GotoTakesTheColumnFirst) {
    door_goto(33, 11);
    EXPECT_EQ(host::cursor_row(), 11);
    EXPECT_EQ(host::cursor_column(), 33);
}

TEST_F(DoorOutputTest, ClearScreenClearsTheWindowAndDrawsTheStatusLine) {
    for (int ansi : {1, 0}) {
        door_state.ansi_enabled = static_cast<int16_t>(ansi);
        screen_fill(1, 1, 25, 80, '#', 0x4E);
        cursor_goto(9, 9);
        door_clear_screen();
        for (int row = 1; row <= 23; ++row)
            EXPECT_EQ(host::video_row(row), std::string(80, ' ')) << "ansi " << ansi;
        EXPECT_EQ(host::video_attribute(12, 40), 0x07);
        EXPECT_NE(host::video_row(25).find("[HOME] For Help"), std::string::npos);
        EXPECT_EQ(host::video_attribute(25, 1), 0x70);
        EXPECT_EQ(host::cursor_row(), 1);
        EXPECT_EQ(host::cursor_column(), 1);
    }
}

TEST_F(DoorOutputTest, LineFeedStartsTheNextLineAtColumn1) {
    door_puts("abc\ndef\rg");
    EXPECT_EQ(host::video_row(1).substr(0, 4), "abc ");
    EXPECT_EQ(host::video_row(2).substr(0, 4), "gef ");
    EXPECT_EQ(host::cursor_row(), 2);
    EXPECT_EQ(host::cursor_column(), 2);
}

TEST_F(DoorOutputTest, PrintfWritesAResultOfAnyLengthWhole) {
    const std::string dots(1499, '.');
    EXPECT_EQ(door_printf("%s#", dots.c_str()), 1500);
    for (int row = 1; row <= 18; ++row) EXPECT_EQ(host::video_row(row), std::string(80, '.'));
    EXPECT_EQ(host::video_row(19), std::string(59, '.') + "#" + std::string(20, ' '));
    EXPECT_EQ(host::cursor_row(), 19);
    EXPECT_EQ(host::cursor_column(), 61);
}

TEST_F(DoorOutputTest, PrintfFormatsAndWritesZeroCharacters) {
    EXPECT_EQ(door_printf("%d-%s%c|", 42, "ok", 0), 7);
    EXPECT_EQ(host::video_row(1).substr(0, 7), std::string("42-ok\0|", 7));
}

class LocalVisitWithALine : public DoorOutputTest {
protected:
    pc::host::Config config() override { return config_with_memory_line(); }
};

TEST_F(LocalVisitWithALine, SendsNothingEvenWithAPort) {
    door_state.com_port = 1;
    door_set_colour(14, 0);
    door_puts("hello\n");
    door_printf("%d", 7);
    door_clear_screen();
    door_goto(3, 3);
    EXPECT_EQ(host::memory_line(1).take_received(), "");
    EXPECT_EQ(host::video_attribute(1, 1), 0x07);   // cleared
    EXPECT_EQ(host::cursor_row(), 3);
}

}  // namespace
