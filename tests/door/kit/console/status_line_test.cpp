// The status line's two views, at their columns.
#include "door/kit/console/status_line.h"

#include <initializer_list>
#include <string>
#include <utility>

#include "door/kit/console/screen.h"
#include "tests/support/kit_fixture.h"

namespace host = pc::host;

namespace {

class StatusLineTest : public KitTest {
protected:
    void SetUp() override {
        KitTest::SetUp();
        screen_init();
        screen_fill(1, 1, 23, 80, '.', 0x1E);
        screen_fill(24, 1, 25, 80, '#', 0x07);
        door_state.entry_hour = 12;   // the virtual clock starts at 12:00:00
    }
    // An 80-column row of spaces with texts at their 1-based columns.
    static std::string row_with(std::initializer_list<std::pair<int, std::string>> texts) {
        std::string row(80, ' ');
        for (const auto& [column, text] : texts) row.replace(column - 1, text.size(), text);
        return row;
    }
    static void expect_frame_intact(int row, int column) {
        for (int r = 24; r <= 25; ++r)
            for (int c = 1; c <= 80; ++c) ASSERT_EQ(host::video_attribute(r, c), 0x70);
        for (int r = 1; r <= 23; ++r) ASSERT_EQ(host::video_row(r), std::string(80, '.'));
        EXPECT_EQ(host::cursor_row(), row);
        EXPECT_EQ(host::cursor_column(), column);
        EXPECT_TRUE(host::cursor_visible());
    }
};

TEST_F(StatusLineTest, CallerView) {
    door_store_text(door_state.user_name, "Jane Caller");
    door_store_text(door_state.program_name, "Quillo 1.0");
    door_state.security_level = 30;
    host::advance_clock_ms(125'000);
    cursor_goto(7, 9);
    door_status_line();
    EXPECT_EQ(host::video_row(24),
              row_with({{2, "Jane Caller"}, {35, "Quillo 1.0"}, {66, "Time On  :   2"}}));
    EXPECT_EQ(host::video_row(25), row_with({{2, "Security Level: 30"},
                                             {33, "[HOME] For Help"},
                                             {52, "(LOCAL)"},
                                             {66, "Time Left:  58"}}));
    expect_frame_intact(7, 9);
}

struct SpeedCase {
    int32_t speed;
    int16_t fossil;
    const char* text;
    int column;
};

TEST_F(StatusLineTest, SpeedTextCentredOnColumn55) {
    const SpeedCase cases[] = {
        {0, 0, "(LOCAL)", 52}, {0, 1, "(LOCAL)", 52}, {2400, 0, "(2400)", 52},
        {38400, 1, "(38400F)", 51}, {115200, 0, "(115200)", 51},
    };
    for (const SpeedCase& c : cases) {
        door_state.connect_speed = c.speed;
        door_state.fossil_present = c.fossil;
        door_status_line();
        const std::string text = c.text;
        const std::string row = host::video_row(25);
        EXPECT_EQ(row.substr(c.column - 1, text.size()), text) << c.text;
        EXPECT_EQ(row[c.column - 2], ' ') << c.text;
        EXPECT_EQ(row[c.column - 1 + text.size()], ' ') << c.text;
    }
}

TEST_F(StatusLineTest, EmptyProgramNameLeavesTheMiddleBlank) {
    door_store_text(door_state.user_name, "Al");
    door_status_line();
    EXPECT_EQ(host::video_row(24), row_with({{2, "Al"}, {66, "Time On  :   0"}}));
}

TEST_F(StatusLineTest, NegativeTimeLeftIsShown) {
    door_state.time_left = -2;
    door_status_line();
    EXPECT_EQ(host::video_row(25).substr(65, 14), "Time Left:  -2");
}

TEST_F(StatusLineTest, HelpView) {
    door_store_text(door_state.user_name, "Jane Caller");
    door_state.status_help_shown = 1;
    cursor_goto(3, 4);
    door_status_line();
    EXPECT_EQ(host::video_row(24), row_with({{2, "[F6] Take 5 Minutes"},
                                             {30, "[ALT]+[D] Drop To DOS"},
                                             {65, "[F9] Quit Door"}}));
    EXPECT_EQ(host::video_row(25),
              row_with({{2, "[F7] Give 5 Minutes"}, {30, "[F10] Chat Mode"}}));
    expect_frame_intact(3, 4);
}

}  // namespace
