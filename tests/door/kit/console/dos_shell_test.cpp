// The sysop's drop to DOS: the shell runs, and both screens come back.
#include <sys/stat.h>

#include <string>
#include <vector>

#include "door/kit/console/door_output.h"
#include "door/kit/console/screen.h"
#include "door/kit/console/status_line.h"
#include "door/kit/serial/key_input.h"
#include "pc/dos.h"
#include "tests/support/kit_fixture.h"

namespace host = pc::host;

namespace {

constexpr uint16_t ALT_D = 0x2000;

struct Cell {
    uint8_t character, attribute;
    bool operator==(const Cell&) const = default;
};

std::vector<Cell> door_window() {
    std::vector<Cell> cells;
    for (int row = 1; row <= 23; ++row)
        for (int column = 1; column <= 80; ++column)
            cells.push_back({host::video_char(row, column), host::video_attribute(row, column)});
    return cells;
}

class DosShellTest : public KitTest {
protected:
    host::Config config() override {
        host::Config c = host::test_config(dir);
        c.command_interpreter = dir + "/shell.sh";
        return c;
    }
    void SetUp() override {
        KitTest::SetUp();
        write_file("shell.sh", "#!/bin/sh\necho ran >> '" + path("ran") + "'\n");
        ::chmod(path("shell.sh").c_str(), 0755);
        screen_init();
        door_state.entry_hour = 12;
        door_clear_screen();
    }
    // A screen with colours, a full row 23 and the cursor in the middle.
    static void draw_something() {
        door_set_colour(14, 1);
        door_puts("Hello, caller");
        door_set_colour(10, 0);
        door_goto(5, 10);
        door_puts("in green \x01\x02");
        door_goto(1, 23);
        door_set_colour(12, 9);
        for (int i = 0; i < 78; ++i) door_putc('a' + i % 26);
        door_set_colour(3, 9);
        door_goto(40, 12);
    }
    // The caller's screen is the door window, but for row 23, columns 79-80.
    static void expect_same_window(const std::vector<Cell>& before, bool attributes) {
        const std::vector<Cell> after = door_window();
        for (int i = 0; i < 23 * 80; ++i) {
            if (i >= 22 * 80 + 78) continue;
            ASSERT_EQ(after[i].character, before[i].character) << "cell " << i;
            if (attributes) {
                ASSERT_EQ(after[i].attribute, before[i].attribute) << "cell " << i;
            }
        }
    }
};

TEST_F(DosShellTest, RunsTheShellAndRestoresBothScreens) {
    draw_something();
    const std::vector<Cell> before = door_window();
    const int drive = pc::get_drive();
    char directory[256];
    pc::get_directory(directory, sizeof directory);
    host::clear_console_output();

    host::press_key(ALT_D);
    host::press_key(0x1E71);   // q
    EXPECT_EQ(door_get_key(), 'q');

    EXPECT_EQ(read_file("ran"), "ran\n");
    EXPECT_NE(host::console_output().find("Type EXIT to return to the door.....\n"),
              std::string::npos);
    expect_same_window(before, true);
    EXPECT_EQ(host::cursor_row(), 12);
    EXPECT_EQ(host::cursor_column(), 40);
    EXPECT_EQ(door_current_foreground(), 3);
    EXPECT_EQ(door_current_background(), 9);
    EXPECT_NE(host::video_row(25).find("[HOME] For Help"), std::string::npos);
    EXPECT_EQ(pc::get_drive(), drive);
    char after[256];
    pc::get_directory(after, sizeof after);
    EXPECT_STREQ(after, directory);
}

TEST_F(DosShellTest, WithoutAnsiTheCharactersComeBack) {
    draw_something();
    door_state.ansi_enabled = 0;
    const std::vector<Cell> before = door_window();
    door_dos_shell();
    expect_same_window(before, false);
}

class MissingShellTest : public DosShellTest {
protected:
    host::Config config() override {
        host::Config c = host::test_config(dir);
        c.command_interpreter = dir + "/no-such-shell";
        return c;
    }
};

TEST_F(MissingShellTest, AShellThatCannotStartStillRestores) {
    draw_something();
    const std::vector<Cell> before = door_window();
    door_dos_shell();
    EXPECT_FALSE(exists("ran"));
    expect_same_window(before, true);
    EXPECT_EQ(host::cursor_row(), 12);
    EXPECT_EQ(host::cursor_column(), 40);
}

}  // namespace
