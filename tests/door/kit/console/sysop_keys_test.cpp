// The sysop's keys, as door_get_key hands them over.
#include "door/kit/console/status_line.h"

#include <cstdio>
#include <cstdlib>
#include <string>

#include "door/kit/console/screen.h"
#include "door/kit/serial/key_input.h"
#include "tests/support/kit_fixture.h"

namespace host = pc::host;

namespace {

constexpr uint16_t F1 = 0x3B00, F6 = 0x4000, F7 = 0x4100, F9 = 0x4300, F10 = 0x4400,
                   HOME = 0x4700, UP = 0x4800, ENTER = 0x1C0D;

class SysopKeysTest : public KitTest {
protected:
    void SetUp() override {
        KitTest::SetUp();
        screen_init();
        door_state.entry_hour = 12;   // the virtual clock starts at 12:00:00
        cursor_goto(1, 1);
    }
};

struct KeyCase {
    const char* name;
    uint16_t bios;
    int result, time_left, help_shown;
};

TEST_F(SysopKeysTest, EachKeysEffect) {
    const KeyCase cases[] = {
        {"F6 takes five minutes", F6, 0, 55, 0}, {"F7 gives five minutes", F7, 0, 65, 0},
        {"Home shows the help", HOME, 0, 60, 1}, {"Up is the caller's", UP, 328, 60, 0},
        {"F1 is the caller's", F1, 315, 60, 0},  {"a letter", 0x1E61, 'a', 60, 0},
        {"Enter", ENTER, 13, 60, 0},
    };
    for (const KeyCase& c : cases) {
        door_state.time_left = 60;
        door_state.status_help_shown = 0;
        host::press_key(c.bios);
        EXPECT_EQ(door_sysop_key(), c.result) << c.name;
        EXPECT_EQ(door_state.time_left, c.time_left) << c.name;
        EXPECT_EQ(door_state.status_help_shown, c.help_shown) << c.name;
    }
}

TEST_F(SysopKeysTest, TimeKeysRedrawTheStatusLine) {
    host::press_key(F6);
    host::press_key(F6);
    door_sysop_key();
    door_sysop_key();
    EXPECT_EQ(host::video_row(25).substr(65, 14), "Time Left:  50");
    host::press_key(F7);
    door_sysop_key();
    EXPECT_EQ(host::video_row(25).substr(65, 14), "Time Left:  55");
}

TEST_F(SysopKeysTest, HomeTwiceGoesBackToTheCallerView) {
    host::press_key(HOME);
    door_sysop_key();
    EXPECT_EQ(host::video_row(24).substr(1, 19), "[F6] Take 5 Minutes");
    host::press_key(HOME);
    door_sysop_key();
    EXPECT_EQ(door_state.status_help_shown, 0);
    EXPECT_EQ(host::video_row(24).substr(65, 9), "Time On  ");
}

TEST_F(SysopKeysTest, ConsumedKeysAreNotReturnedByGetKey) {
    host::press_key(F7);
    host::press_key(HOME);
    host::press_key(0x1E61);
    EXPECT_EQ(door_get_key(), 'a');
    EXPECT_EQ(door_state.time_left, 65);
    EXPECT_EQ(door_state.status_help_shown, 1);
    EXPECT_EQ(host::keys_queued(), 0u);
}

TEST_F(SysopKeysTest, F10DuringChatDoesNothing) {
    door_state.chat_active = 1;
    const std::string row = host::video_row(1);
    host::press_key(F10);
    EXPECT_EQ(door_sysop_key(), 0);
    EXPECT_EQ(door_state.chat_active, 1);
    EXPECT_EQ(host::video_row(1), row);
    EXPECT_EQ(host::keys_queued(), 0u);
}

TEST_F(SysopKeysTest, F9EndsTheDoorWithStatus0) {
    host::press_key(F9);
    EXPECT_EXIT(
        {
            std::atexit([] { std::fputs("exit list ran", stderr); });
            door_get_key();
            std::fputs("returned", stderr);
        },
        ::testing::ExitedWithCode(0), "^exit list ran$");
}

}  // namespace
