// Both chats put the old screen back on the caller's terminal by drawing it again, full rows
// and all. On each kind of terminal the line can be set for, the caller then sees what one that
// wraps at once sees; a line whose terminal answered nothing sends the same bytes as that one.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "door/kit/console/chat_mode.h"
#include "door/kit/console/door_output.h"
#include "door/kit/console/screen.h"
#include "door/kit/serial/serial_port.h"
#include "tests/support/kit_fixture.h"
#include "tests/support/terminal_model.h"

namespace host = pc::host;

namespace {

using test_support::AtOnceTerminal;
using test_support::CallerScreen;
using test_support::TerminalModel;

constexpr uint16_t ESC_KEY = 0x011B;

struct Terminal {
    const char* name;
    host::LineWrap wrap;
    int columns;
    bool auto_wrap;
};

const Terminal TERMINALS[] = {
    {"wraps at once", host::LineWrap::AtOnce, 0, true},
    {"answers nothing", host::LineWrap::Ask, 0, true},
    {"wrap waits", host::LineWrap::Deferred, 0, true},
    {"132 columns", host::LineWrap::Ask, 132, true},
    {"no auto-wrap", host::LineWrap::None, 0, false},
};

std::unique_ptr<CallerScreen> screen_for(const Terminal& t) {
    if (t.wrap == host::LineWrap::AtOnce || (t.wrap == host::LineWrap::Ask && t.columns == 0))
        return std::make_unique<AtOnceTerminal>(25);
    auto model = std::make_unique<TerminalModel>(25, t.columns ? t.columns : 80, TerminalModel::Charset::Cp437);
    model->set_auto_wrap(t.auto_wrap);
    model->set_form_feed_clears(true);  // the line chat's clear screen for a caller without ANSI
    return model;
}

class ChatScreenWidth : public KitTest {
protected:
    // A visit on a machine whose COM1 line is set for the terminal: full rows without line
    // ends, colours, text, the cursor in the middle, then a chat the sysop ends at once. All
    // the caller got.
    std::string chat_on(const Terminal& t, bool ansi) {
        host::power_off();
        door_state = DoorState{};
        door_kit_reset_for_tests();
        host::Config c = config_with_memory_line();
        c.com[0].wrap = t.wrap;
        c.com[0].columns = t.columns;
        host::power_on(c);
        open_remote_caller();
        door_state.ansi_enabled = ansi ? 1 : 0;
        screen_init();
        door_clear_screen();
        door_set_colour(14, 1);
        for (int row = 0; row < 3; ++row)
            for (int i = 0; i < 80; ++i) door_putc(static_cast<char>('a' + (row + i) % 26));
        door_set_colour(10, 0);
        door_puts("after the full rows");
        door_goto(1, 20);
        for (int i = 0; i < 80; ++i) door_putc('=');
        door_goto(40, 12);
        host::press_key(ESC_KEY);
        door_chat();
        EXPECT_EQ(door_state.chat_active, 0);
        return host::memory_line(1).take_received();
    }
};

}  // namespace

TEST_F(ChatScreenWidth, BothRepaintsReadAsOnATerminalThatWrapsAtOnce) {
    for (const bool ansi : {true, false}) {
        SCOPED_TRACE(ansi ? "split screen" : "line chat");
        const std::string reference_bytes = chat_on(TERMINALS[0], ansi);
        AtOnceTerminal reference(25);
        reference.feed(reference_bytes);
        ASSERT_NE(reference.text().find("after the full rows"), std::string::npos) << reference.text();
        for (const Terminal& t : TERMINALS) {
            SCOPED_TRACE(t.name);
            const std::string sent = chat_on(t, ansi);
            if (t.wrap == host::LineWrap::Ask && t.columns == 0) {
                EXPECT_EQ(sent, reference_bytes);
            }
            auto screen = screen_for(t);
            screen->feed(sent);
            for (int r = 1; r <= 24; ++r) {
                EXPECT_EQ(screen->cells(r, 1, 80), reference.cells(r, 1, 80)) << "row " << r << "\n" << screen->text();
                if (screen->cols() > 80) {
                    EXPECT_EQ(screen->cells(r, 81, screen->cols()), std::string(screen->cols() - 80, ' ')) << "row " << r;
                }
            }
        }
    }
}
