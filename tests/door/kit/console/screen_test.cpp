// The screen primitives on the stand-in PC's video memory, cursor and keyboard.
#include "door/kit/console/screen.h"

#include <cstring>
#include <string>
#include <vector>

#include "pc/memory.h"
#include "tests/support/kit_fixture.h"

namespace host = pc::host;

namespace {

class ScreenTest : public KitTest {
protected:
    void SetUp() override {
        KitTest::SetUp();
        screen_init();
    }
    // Each row its own letter, each column its own attribute.
    static void pattern() {
        for (int row = 1; row <= 25; ++row)
            for (int column = 1; column <= 80; ++column)
                screen_put_cell(row, column, 'A' + (row - 1), column);
    }
};

struct AdapterCase {
    host::Adapter adapter;
    uint16_t segment;
    int16_t direct;
    int colour;
};

// Shown in test listings and failure messages instead of the bytes of the case.
void PrintTo(const AdapterCase& c, std::ostream* os) { *os << (c.adapter == host::Adapter::Vga ? "Vga" : c.adapter == host::Adapter::Ega ? "Ega" : c.adapter == host::Adapter::Cga ? "Cga" : "Mono"); }

class Adapters : public ScreenTest, public ::testing::WithParamInterface<AdapterCase> {
protected:
    host::Config config() override {
        host::Config c = host::test_config(dir);
        c.adapter = GetParam().adapter;
        return c;
    }
};

TEST_P(Adapters, ChooseSegmentAndWriteDiscipline) {
    EXPECT_EQ(screen_segment, GetParam().segment);
    EXPECT_EQ(direct_write, GetParam().direct);
    // Drawing lands in that adapter's memory whatever the discipline.
    screen_fill(3, 10, 4, 12, 'F', 0x1E);
    screen_put_cell(5, 1, 'C', 0x2F);
    screen_put_text(6, 79, "xyz");
    EXPECT_EQ(host::video_char(4, 12), 'F');
    EXPECT_EQ(host::video_attribute(3, 10), 0x1E);
    EXPECT_EQ(host::video_char(5, 1), 'C');
    EXPECT_EQ(host::video_attribute(5, 1), 0x2F);
    EXPECT_EQ(host::video_char(6, 80), 'y');
    EXPECT_EQ(host::video_char(7, 1), 'z');
    EXPECT_EQ(pc::peekb(GetParam().segment, 2 * 160 + 9 * 2), 'F');
    EXPECT_EQ(screen_is_colour(), GetParam().colour);
}

// On a CGA every single store waits for a horizontal retrace, which takes the machine's
// time; elsewhere stores are plain and take none.
TEST_P(Adapters, SingleWritesWaitForRetraceOnlyOnACga) {
    const std::string screenful(2000, 'r');
    const uint64_t start = host::clock_ms();
    screen_put_text(1, 1, screenful.c_str());
    const uint64_t took = host::clock_ms() - start;
    if (GetParam().direct)
        EXPECT_EQ(took, 0u);
    else
        EXPECT_GE(took, 50u);   // 2000 horizontal retraces of about 64 us
    EXPECT_TRUE(host::interrupt_flag());
    EXPECT_EQ(host::video_row(25), std::string(80, 'r'));
}

INSTANTIATE_TEST_SUITE_P(
    Adapter, Adapters,
    ::testing::Values(AdapterCase{host::Adapter::Vga, 0xB800, 1, 1},
                      AdapterCase{host::Adapter::Ega, 0xB800, 1, 1},
                      AdapterCase{host::Adapter::Mono, 0xB000, 1, 0},
                      AdapterCase{host::Adapter::Cga, 0xB800, 0, 1}));

TEST_F(ScreenTest, SaveOfTheWholeScreenIs4000BytesAndRestoresIt) {
    pattern();
    std::vector<uint8_t> buffer(4001, 0xEE);
    screen_save(1, 1, 25, 80, buffer.data());
    EXPECT_EQ(buffer[4000], 0xEE);
    EXPECT_EQ(buffer[0], 'A');
    EXPECT_EQ(buffer[1], 1);
    EXPECT_EQ(buffer[3998], 'Y');
    EXPECT_EQ(buffer[3999], 80);
    screen_fill(1, 1, 25, 80, ' ', 0x07);
    screen_restore(1, 1, 25, 80, buffer.data());
    for (int row = 1; row <= 25; ++row) {
        EXPECT_EQ(host::video_row(row), std::string(80, static_cast<char>('A' + row - 1)));
        EXPECT_EQ(host::video_attribute(row, 37), 37);
    }
}

TEST_F(ScreenTest, SaveOfARectangleIsRowAfterRow) {
    pattern();
    uint8_t buffer[2 * 3 * 2];
    screen_save(4, 10, 5, 12, buffer);
    const uint8_t expected[] = {'D', 10, 'D', 11, 'D', 12, 'E', 10, 'E', 11, 'E', 12};
    EXPECT_EQ(std::memcmp(buffer, expected, sizeof expected), 0);
    screen_fill(1, 1, 25, 80, '.', 0x07);
    screen_restore(20, 70, 21, 72, buffer);
    EXPECT_EQ(host::video_char(20, 70), 'D');
    EXPECT_EQ(host::video_attribute(21, 72), 12);
    EXPECT_EQ(host::video_char(20, 73), '.');
}

TEST_F(ScreenTest, MoveUpScrollsWithoutSmearing) {
    pattern();
    screen_move(2, 1, 23, 80, 1, 1);
    for (int row = 1; row <= 22; ++row) EXPECT_EQ(host::video_row(row), std::string(80, static_cast<char>('A' + row)));
    EXPECT_EQ(host::video_row(23), std::string(80, 'W'));   // the source's last row stays
    EXPECT_EQ(host::video_row(24), std::string(80, 'X'));
}

TEST_F(ScreenTest, MoveDownCopiesFromTheEnd) {
    pattern();
    screen_move(1, 1, 22, 80, 2, 1);
    EXPECT_EQ(host::video_row(1), std::string(80, 'A'));
    for (int row = 2; row <= 23; ++row) EXPECT_EQ(host::video_row(row), std::string(80, static_cast<char>('A' + row - 2)));
    EXPECT_EQ(host::video_attribute(23, 80), 80);
}

TEST_F(ScreenTest, MoveWithinARowBothWays) {
    screen_put_text(1, 1, "abcdefgh");
    screen_move(1, 1, 1, 6, 1, 3);
    EXPECT_EQ(host::video_row(1).substr(0, 8), "ababcdef");
    screen_move(1, 3, 1, 8, 1, 1);
    EXPECT_EQ(host::video_row(1).substr(0, 8), "abcdefef");
}

TEST_F(ScreenTest, PutTextKeepsAttributesAndCentres) {
    screen_fill(10, 1, 10, 80, ' ', 0x4F);
    screen_put_text(10, 5, "keep");
    EXPECT_EQ(host::video_row(10).substr(4, 4), "keep");
    EXPECT_EQ(host::video_attribute(10, 5), 0x4F);
    screen_put_text_centred(11, 40, "abcde");   // 40 - 5 / 2 = 38
    EXPECT_EQ(host::video_row(11).substr(37, 5), "abcde");
    screen_put_text(25, 78, "overflow");   // stops at the end of the screen
    EXPECT_EQ(host::video_row(25).substr(77), "ove");
}

TEST_F(ScreenTest, RectanglesOffTheScreenWriteNothingOutsideIt) {
    screen_fill(1, 1, 25, 80, '.', 0x07);
    screen_fill(24, 79, 30, 90, '#', 0x07);   // cut to the screen
    EXPECT_EQ(host::video_char(25, 80), '#');
    EXPECT_EQ(host::video_char(23, 80), '.');
    screen_fill(5, 5, 4, 4, '!', 0x07);       // inverted: nothing
    screen_put_cell(26, 1, '!', 0x07);
    screen_put_cell(0, 0, '!', 0x07);
    uint8_t buffer[4] = {1, 2, 3, 4};
    screen_save(25, 80, 26, 80, buffer);      // off the screen: nothing copied
    EXPECT_EQ(buffer[0], 1);
    screen_move(20, 1, 25, 80, 21, 1);        // destination off the screen: nothing
    EXPECT_EQ(host::video_char(21, 1), '.');
    for (int row = 1; row <= 23; ++row) EXPECT_EQ(host::video_row(row), std::string(80, '.'));
}

TEST_F(ScreenTest, CursorOperations) {
    cursor_goto(7, 33);
    EXPECT_EQ(cursor_row(), 7);
    EXPECT_EQ(cursor_column(), 33);
    EXPECT_EQ(host::cursor_row(), 7);
    EXPECT_EQ(host::cursor_column(), 33);
    EXPECT_EQ(cursor_is_visible(), 1);
    cursor_hide();
    EXPECT_EQ(cursor_is_visible(), 0);
    EXPECT_FALSE(host::cursor_visible());
    cursor_show();
    EXPECT_TRUE(host::cursor_visible());
    cursor_set_shape(0, 7);
    EXPECT_EQ(cursor_shape.start, 0);
    EXPECT_EQ(cursor_shape.end, 7);
    cursor_hide();
    cursor_show();
    EXPECT_TRUE(host::cursor_visible());
    EXPECT_EQ(cursor_shape.end, 7);
}

struct TtyCase {
    const char* name;
    int row, column, ch, end_row, end_column;
};

TEST_F(ScreenTest, TeletypeMoves) {
    const TtyCase cases[] = {
        {"backspace", 5, 9, 8, 5, 8},           {"backspace_to_previous_row", 5, 1, 8, 4, 80},
        {"backspace_at_home", 1, 1, 8, 1, 1},   {"line_feed_keeps_column", 4, 9, 10, 5, 9},
        {"carriage_return", 4, 9, 13, 4, 1},    {"character", 4, 9, 'x', 4, 10},
        {"wrap", 4, 80, 'x', 5, 1},
    };
    for (const TtyCase& c : cases) {
        cursor_goto(c.row, c.column);
        EXPECT_EQ(local_tty_putc(c.ch), c.ch);
        EXPECT_EQ(host::cursor_row(), c.end_row) << c.name;
        EXPECT_EQ(host::cursor_column(), c.end_column) << c.name;
    }
}

TEST_F(ScreenTest, TeletypeAtTheLastCellScrollsTheDoorWindow) {
    pattern();
    door_state.current_foreground = 14;
    door_state.current_background = 1;
    cursor_goto(23, 80);
    local_tty_putc('!');
    EXPECT_EQ(host::video_char(22, 80), '!');
    EXPECT_EQ(host::video_attribute(22, 80), 0x1E);
    EXPECT_EQ(host::video_row(22).substr(0, 79), std::string(79, 'W'));
    EXPECT_EQ(host::video_row(23), std::string(80, ' '));
    EXPECT_EQ(host::video_attribute(23, 1), 0x07);
    EXPECT_EQ(host::video_row(24), std::string(80, 'X'));
    EXPECT_EQ(host::cursor_row(), 23);
    EXPECT_EQ(host::cursor_column(), 1);
}

TEST_F(ScreenTest, GetKeyCodes) {
    const struct {
        uint16_t bios;
        int code;
    } keys[] = {{0x1C0D, 13}, {0x4400, 324}, {0x2000, 288}, {0x1E61, 'a'}, {0x4800, 328}};
    for (const auto& key : keys) host::press_key(key.bios);
    for (const auto& key : keys) EXPECT_EQ(screen_get_key(), key.code);
}

TEST_F(ScreenTest, BoxStyles) {
    screen_fill(1, 1, 25, 80, ' ', 0x07);
    screen_draw_box(2, 2, 5, 10, 0, 0x1F);
    EXPECT_EQ(host::video_char(2, 2), 201);
    EXPECT_EQ(host::video_char(2, 3), 205);
    EXPECT_EQ(host::video_char(2, 10), 187);
    EXPECT_EQ(host::video_char(3, 2), 186);
    EXPECT_EQ(host::video_char(4, 10), 186);
    EXPECT_EQ(host::video_char(5, 2), 200);
    EXPECT_EQ(host::video_char(5, 9), 205);
    EXPECT_EQ(host::video_char(5, 10), 188);
    EXPECT_EQ(host::video_char(3, 3), ' ');   // inside untouched
    EXPECT_EQ(host::video_attribute(5, 10), 0x1F);
    screen_draw_box(10, 10, 11, 11, 1, 0x07);
    EXPECT_EQ(host::video_char(10, 10), 218);
    EXPECT_EQ(host::video_char(10, 11), 191);
    EXPECT_EQ(host::video_char(11, 10), 192);
    EXPECT_EQ(host::video_char(11, 11), 217);
}

TEST_F(ScreenTest, WindowPaintStyles) {
    for (int style : {0, 1, 2, 3, 4}) {
        screen_fill(1, 1, 25, 80, '.', 0x07);
        window_paint(3, 3, 6, 20, 0x4F, style);
        EXPECT_EQ(host::video_attribute(4, 4), 0x4F) << style;
        EXPECT_EQ(host::video_char(4, 4), ' ') << style;
        const uint8_t corner = host::video_char(3, 3);
        const uint8_t expected = (style & 3) == 2 ? ' ' : (style & 3) == 0 ? 201 : 218;
        EXPECT_EQ(corner, expected) << style;
        EXPECT_EQ(host::video_char(7, 3), '.');
    }
}

TEST_F(ScreenTest, WindowSavesPaintsAndGivesBack) {
    pattern();
    cursor_goto(12, 34);
    Window* window = window_open(5, 10, 9, 30, 0x1F, 1);
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(host::video_char(5, 10), 218);
    EXPECT_EQ(host::video_char(7, 20), ' ');
    EXPECT_EQ(host::video_attribute(7, 20), 0x1F);
    EXPECT_EQ(host::cursor_row(), 5);
    EXPECT_EQ(host::cursor_column(), 10);
    EXPECT_FALSE(host::cursor_visible());
    EXPECT_EQ(window_close(window), nullptr);
    for (int row = 1; row <= 25; ++row) EXPECT_EQ(host::video_row(row), std::string(80, static_cast<char>('A' + row - 1)));
    EXPECT_EQ(host::video_attribute(7, 20), 20);
    EXPECT_EQ(host::cursor_row(), 12);
    EXPECT_EQ(host::cursor_column(), 34);
    EXPECT_TRUE(host::cursor_visible());
}

TEST_F(ScreenTest, WindowWithAttribute0OnlySaves) {
    pattern();
    cursor_goto(12, 34);
    cursor_hide();
    Window* window = window_open(5, 10, 9, 30, 0);
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(host::video_char(5, 10), 'E');
    EXPECT_EQ(host::cursor_row(), 5);
    EXPECT_EQ(host::cursor_column(), 10);
    screen_fill(5, 10, 9, 30, '*', 0x70);
    window_close(window);
    EXPECT_EQ(host::video_row(5), std::string(80, 'E'));
    EXPECT_EQ(host::cursor_row(), 12);
    EXPECT_FALSE(host::cursor_visible());   // hidden before, hidden after
}

TEST_F(ScreenTest, NestedWindowsAndNull) {
    pattern();
    Window* outer = window_open(2, 2, 20, 70, 0x1F, 0);
    Window* inner = window_open(5, 5, 10, 30, 0x4E, 1);
    EXPECT_EQ(host::video_char(5, 5), 218);
    window_close(inner);
    EXPECT_EQ(host::video_char(5, 5), ' ');
    EXPECT_EQ(host::video_attribute(5, 5), 0x1F);
    window_close(outer);
    EXPECT_EQ(host::video_row(5), std::string(80, 'E'));
    EXPECT_EQ(window_close(nullptr), nullptr);
    EXPECT_EQ(window_open(0, 1, 5, 5, 0x07), nullptr);   // off the screen: no window
}

}  // namespace
