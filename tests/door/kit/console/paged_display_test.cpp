// Paged file display: what the caller receives page by page, the answers at the more prompt,
// and the stoppable display's space bar.
#include "door/kit/console/paged_display.h"

#include <cstdio>
#include <string>
#include <vector>

#include "door/kit/console/door_output.h"
#include "door/kit/console/screen.h"
#include "door/kit/serial/key_input.h"
#include "door/kit/serial/serial_port.h"
#include "tests/support/kit_fixture.h"

namespace host = pc::host;

namespace {

// "line 01" to "line NN" as the file holds them (CR LF) and as the caller receives them.
std::string lines(int from, int to, const char* line_end) {
    std::string text;
    char line[16];
    for (int n = from; n <= to; ++n) {
        std::snprintf(line, sizeof line, "line %02d", n);
        text += line;
        text += line_end;
    }
    return text;
}
std::string file_lines(int from, int to) { return lines(from, to, "\r\n"); }
std::string shown_lines(int from, int to) { return lines(from, to, "\n\r"); }

std::string repeat(const std::string& text, int times) {
    std::string out;
    for (int i = 0; i < times; ++i) out += text;
    return out;
}

const std::string MORE = "<N>onstop or <ENTER> for more? ";
const std::string ERASE_MORE = "\r" + std::string(31, ' ') + "\r";
const std::string STOP_MORE = "<S>top, <N>onstop or <ENTER> for more? ";
const std::string ERASE_STOP_MORE = "\r" + std::string(39, ' ') + "\r";

// 22 empty lines and one more: each line is one character, and the stoppable display reads a
// key waiting after each character, so 22 letters typed ahead are swallowed and the next key
// typed is the one that answers the prompt.
const std::string EMPTY_PAGE = repeat("\r\n", 22);
const std::string EMPTY_PAGE_SHOWN = repeat("\n\r", 22);
const std::string TYPED_AHEAD = std::string(22, 'x');

struct DisplayCase {
    const char* name;
    bool stoppable;
    std::string file;
    std::string typed;       // by the caller, before the display starts
    std::string received;    // by the caller
    std::string left;        // of what the caller typed, not read
};

const std::vector<DisplayCase> CASES = {
    {"22 lines: no prompt", false, file_lines(1, 22), "", shown_lines(1, 22), ""},
    {"23 lines: the prompt after the 22nd", false, file_lines(1, 23), "\r",
     shown_lines(1, 22) + MORE + ERASE_MORE + shown_lines(23, 23), ""},
    {"a prompt after every 22 lines", false, file_lines(1, 45), "\r\r",
     shown_lines(1, 22) + MORE + ERASE_MORE + shown_lines(23, 44) + MORE + ERASE_MORE +
         shown_lines(45, 45),
     ""},
    {"n runs on to the end", false, file_lines(1, 70), "n",
     shown_lines(1, 22) + MORE + ERASE_MORE + shown_lines(23, 70), ""},
    {"other keys are ignored and not echoed", false, file_lines(1, 23), "xs q\x1b\rz",
     shown_lines(1, 22) + MORE + ERASE_MORE + shown_lines(23, 23), "z"},
    {"the last line without a line end", false, file_lines(1, 2) + "end", "",
     shown_lines(1, 2) + "end", ""},
    {"a colour sequence goes out unchanged", false, "\x1b[1;33mhi\r\n", "", "\x1b[1;33mhi\n\r", ""},
    {"stoppable: 22 lines, no prompt", true, file_lines(1, 22), "", shown_lines(1, 22), ""},
    {"stoppable: letters typed are swallowed, S stops at the prompt", true,
     EMPTY_PAGE + "more\r\n", TYPED_AHEAD + "s", EMPTY_PAGE_SHOWN + STOP_MORE + ERASE_STOP_MORE, ""},
    {"stoppable: N runs on", true, EMPTY_PAGE + file_lines(1, 30), TYPED_AHEAD + "N",
     EMPTY_PAGE_SHOWN + STOP_MORE + ERASE_STOP_MORE + shown_lines(1, 30), ""},
    {"stoppable: other keys are ignored, Enter shows the next page", true,
     EMPTY_PAGE + file_lines(1, 3), TYPED_AHEAD + "q\r",
     EMPTY_PAGE_SHOWN + STOP_MORE + ERASE_STOP_MORE + shown_lines(1, 3), ""},
    {"stoppable: a space stops at once in light grey", true, file_lines(1, 3), " ",
     "l\n\r\x1b[0;37;40m", ""},
};

class PagedDisplayTest : public KitTest {
protected:
    pc::host::Config config() override { return config_with_memory_line(); }
    void SetUp() override {
        KitTest::SetUp();
        screen_init();
        door_state.entry_hour = 12;   // the virtual clock starts at 12:00:00
    }
    void go_remote() { open_remote_caller(); }
    // The caller's keys, typed a moment before: the line has delivered them at its speed.
    static void type_ahead(const std::string& keys) {
        host::memory_line(1).send(keys);
        let_line_deliver();
    }
    static void let_line_deliver() {
        for (int i = 0; i < 20; ++i) {
            host::advance_clock_ms(1);
            com_carrier();
        }
    }
    // What the caller typed that the display left unread, once the line has delivered it.
    static std::string unread() {
        let_line_deliver();
        std::string left;
        while (door_key_waiting()) left += static_cast<char>(door_get_key());
        return left;
    }
};

}  // namespace

TEST_F(PagedDisplayTest, WhatTheCallerReceivesPageByPage) {
    go_remote();
    for (const DisplayCase& c : CASES) {
        SCOPED_TRACE(c.name);
        write_file("SHOW.TXT", c.file);
        type_ahead(c.typed);
        if (c.stoppable)
            door_display_file_stoppable("SHOW.TXT");
        else
            door_display_file("SHOW.TXT");
        EXPECT_EQ(host::memory_line(1).take_received(), c.received);
        EXPECT_EQ(unread(), c.left);
    }
}

TEST_F(PagedDisplayTest, AMissingFileShowsNothingAndReadsNoKey) {
    go_remote();
    type_ahead("x");
    door_display_file("NONE.TXT");

    door_display_file_stoppable("NONE.TXT");
    door_display_file_stoppable(nullptr);
    EXPECT_EQ(host::memory_line(1).take_received(), "");
    EXPECT_EQ(unread(), "x");
}

TEST_F(PagedDisplayTest, TheAnsweredPromptLeavesABlankLineForTheNextOne) {
    // A local visit: the sysop's Enter answers.
    write_file("SHOW.TXT", file_lines(1, 22) + "z");
    door_clear_screen();
    host::type_text("\r");
    door_display_file("SHOW.TXT");
    for (int row = 1; row <= 22; ++row) {
        char line[16];
        std::snprintf(line, sizeof line, "line %02d", row);
        EXPECT_EQ(host::video_row(row), line + std::string(73, ' ')) << row;
    }
    EXPECT_EQ(host::video_row(23), "z" + std::string(79, ' '));
    EXPECT_EQ(cursor_row(), 23);
    EXPECT_EQ(cursor_column(), 2);
}

TEST_F(PagedDisplayTest, ASpaceStopsTheStoppableDisplayOnANewLineInLightGrey) {
    write_file("SHOW.TXT", "abc\r\ndef\r\n");
    door_clear_screen();
    door_set_colour(14, 1);
    host::type_text(" ");
    door_display_file_stoppable("SHOW.TXT");
    EXPECT_EQ(host::video_row(1), "a" + std::string(79, ' '));
    EXPECT_EQ(host::video_row(2), std::string(80, ' '));
    EXPECT_EQ(cursor_row(), 2);
    EXPECT_EQ(cursor_column(), 1);
    EXPECT_EQ(door_current_foreground(), 7);
    EXPECT_EQ(door_current_background(), 0);
}

// A caller who is gone sees nothing more: the display ends the visit at the carrier's loss, as
// a key wait does, instead of running on through the file for nobody.
TEST_F(PagedDisplayTest, ACallerWhoHasHungUpEndsTheDisplayAndTheVisit) {
    go_remote();
    write_file("SHOW.TXT", file_lines(1, 10));
    host::memory_line(1).set_carrier(false);
    EXPECT_EXIT((door_display_file("SHOW.TXT"), std::exit(7)), ::testing::ExitedWithCode(0), "");
    EXPECT_EXIT((door_display_file_stoppable("SHOW.TXT"), std::exit(7)), ::testing::ExitedWithCode(0), "");
}
