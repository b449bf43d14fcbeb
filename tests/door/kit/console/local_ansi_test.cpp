// The local ANSI emulation, sequence by sequence, on the stand-in PC's video memory.
#include "door/kit/console/local_ansi.h"

#include <initializer_list>
#include <ostream>
#include <string>

#include "door/kit/console/screen.h"
#include "door/kit/serial/door_time.h"
#include "tests/support/kit_fixture.h"

namespace host = pc::host;

namespace {

class LocalAnsiTest : public KitTest {
protected:
    void SetUp() override {
        KitTest::SetUp();
        screen_init();
        screen_fill(1, 1, 23, 80, ' ', 0x07);
        screen_fill(24, 1, 25, 80, '=', 0x70);   // stands for the status line
        cursor_goto(1, 1);
    }
    static void put(const std::string& text) {
        for (char c : text) local_ansi_putc(static_cast<uint8_t>(c));
    }
    static void expect_cursor(int row, int column) {
        EXPECT_EQ(host::cursor_row(), row);
        EXPECT_EQ(host::cursor_column(), column);
    }
    static void expect_status_rows_untouched() {
        EXPECT_EQ(host::video_row(24), std::string(80, '='));
        EXPECT_EQ(host::video_row(25), std::string(80, '='));
    }
};

struct CursorCase {
    const char* name;
    int row, column;       // where the cursor starts
    std::string input;
    int end_row, end_column;
};

void PrintTo(const CursorCase& c, std::ostream* os) { *os << c.name; }

const CursorCase CURSOR_CASES[] = {
    {"up_stops_at_row_1", 1, 5, "\x1b[A", 1, 5},
    {"up_n", 10, 5, "\x1b[3A", 7, 5},
    {"up_0_does_not_move", 5, 5, "\x1b[0A", 5, 5},
    {"down_stops_at_row_23", 23, 1, "\x1b[B", 23, 1},
    {"down_n_clamped", 21, 4, "\x1b[3B", 23, 4},
    {"right_stops_at_column_80", 1, 80, "\x1b[C", 1, 80},
    {"right_n_clamped", 1, 75, "\x1b[10C", 1, 80},
    {"left_n_clamped", 4, 3, "\x1b[5D", 4, 1},
    {"left_one", 4, 3, "\x1b[D", 4, 2},
    {"home", 5, 5, "\x1b[H", 1, 1},
    {"f_is_home", 5, 5, "\x1b[F", 1, 1},
    {"row_and_column", 1, 1, "\x1b[11;33H", 11, 33},
    {"row_limited_to_23", 1, 1, "\x1b[30;25H", 23, 25},
    {"column_limited_to_80", 1, 1, "\x1b[10;99H", 10, 80},
    {"zero_taken_as_one", 5, 5, "\x1b[0;0H", 1, 1},
    {"row_only", 5, 5, "\x1b[7H", 7, 1},
    {"row_only_with_f", 5, 5, "\x1b[7F", 7, 1},
    {"semicolon_without_column_ignored", 5, 5, "\x1b[10;H", 5, 5},
    {"save_and_restore", 4, 7, "\x1b[sabc\x1b[10;10H\x1b[u", 4, 7},
    {"report_goes_to_saved_place", 4, 7, "\x1b[s\x1b[20;1H\x1b[6n", 4, 7},
    {"saved_place_starts_at_home", 9, 9, "\x1b[u", 1, 1},
    {"other_report_ignored", 4, 7, "\x1b[5n", 4, 7},
    {"only_first_parameter_counts", 10, 10, "\x1b[2;5A", 8, 10},
    {"tab_from_column_1", 1, 1, "\t", 1, 9},
    {"tab_from_column_8", 1, 8, "\t", 1, 9},
    {"tab_from_a_stop", 1, 9, "\t", 1, 17},
    {"tab_past_the_last_stop_wraps", 1, 75, "\t", 2, 1},
    {"backspace", 3, 5, "\b", 3, 4},
    {"delete_is_backspace", 3, 5, "\x7f", 3, 4},
    {"carriage_return", 3, 5, "\r", 3, 1},
    {"line_feed_ends_at_column_1", 3, 5, "\n", 4, 1},
    {"bell_does_not_move", 3, 5, "\a", 3, 5},
    {"unknown_final_dropped", 3, 5, "\x1b[z", 3, 5},
    {"unknown_final_with_parameters", 3, 5, "\x1b[1;2z", 3, 5},
    {"number_wraps_at_16_bits", 10, 10, "\x1b[65537A", 9, 10},
};

class CursorMoves : public LocalAnsiTest, public ::testing::WithParamInterface<CursorCase> {};

TEST_P(CursorMoves, EndWhereTheTableSays) {
    const CursorCase& c = GetParam();
    cursor_goto(c.row, c.column);
    put(c.input);
    expect_cursor(c.end_row, c.end_column);
    expect_status_rows_untouched();
}

INSTANTIATE_TEST_SUITE_P(Sequences, CursorMoves, ::testing::ValuesIn(CURSOR_CASES),
                         [](const auto& test) { return std::string(test.param.name); });

TEST_F(LocalAnsiTest, SequenceSplitOverCallsCompletes) {
    put("\x1b[1");
    put("2;4");
    put("0H");
    expect_cursor(12, 40);
}

TEST_F(LocalAnsiTest, TabWritesSpacesInTheCurrentColour) {
    screen_fill(1, 1, 1, 80, 'x', 0x07);
    door_state.current_foreground = 14;
    door_state.current_background = 1;
    cursor_goto(1, 1);
    put("\t");
    for (int column = 1; column <= 8; ++column) {
        EXPECT_EQ(host::video_char(1, column), ' ');
        EXPECT_EQ(host::video_attribute(1, column), 0x1E);
    }
    EXPECT_EQ(host::video_char(1, 9), 'x');
}

TEST_F(LocalAnsiTest, ClearScreenUsesAttribute7AndHomes) {
    door_state.current_foreground = 14;
    door_state.current_background = 4;
    for (const char* clear : {"\x1b[2J", "\f"}) {
        screen_fill(1, 1, 23, 80, '#', 0x4E);
        cursor_goto(12, 40);
        put(clear);
        for (int row = 1; row <= 23; ++row) {
            EXPECT_EQ(host::video_row(row), std::string(80, ' ')) << clear;
            EXPECT_EQ(host::video_attribute(row, 80), 0x07);
        }
        expect_cursor(1, 1);
        expect_status_rows_untouched();
    }
}

TEST_F(LocalAnsiTest, EraseOtherThan2DoesNothing) {
    screen_fill(1, 1, 23, 80, '#', 0x07);
    cursor_goto(5, 5);
    put("\x1b[0J\x1b[1J\x1b[J");
    EXPECT_EQ(host::video_row(1), std::string(80, '#'));
    expect_cursor(5, 5);
}

TEST_F(LocalAnsiTest, EraseToEndOfLineKeepsCursor) {
    screen_fill(7, 1, 7, 80, '#', 0x4E);
    door_state.current_background = 4;
    cursor_goto(7, 60);
    put("\x1b[K");
    EXPECT_EQ(host::video_row(7), std::string(59, '#') + std::string(21, ' '));
    EXPECT_EQ(host::video_attribute(7, 59), 0x4E);
    EXPECT_EQ(host::video_attribute(7, 60), 0x07);
    EXPECT_EQ(host::video_attribute(7, 80), 0x07);
    expect_cursor(7, 60);
}

struct ColourCase {
    const char* name;
    int foreground, background;   // before
    std::string input;
    int end_foreground, end_background;
};

void PrintTo(const ColourCase& c, std::ostream* os) { *os << c.name; }

const ColourCase COLOUR_CASES[] = {
    {"bright_yellow_on_blue", 7, 0, "\x1b[1;33;44m", 14, 1},
    {"reset", 14, 1, "\x1b[0m", 7, 0},
    {"no_parameter_ignored", 14, 1, "\x1b[m", 14, 1},
    {"blink_sets_background_bit", 7, 0, "\x1b[5;44m", 7, 9},
    {"foreground_keeps_bright", 15, 0, "\x1b[31m", 12, 0},
    {"foreground_keeps_background_and_blink", 7, 9, "\x1b[32m", 2, 9},
    {"background_keeps_blink_and_foreground", 14, 9, "\x1b[42m", 14, 10},
    {"empty_number_between_resets", 7, 0, "\x1b[1;;32m", 2, 0},
    {"empty_number_at_end_resets", 14, 1, "\x1b[33;m", 7, 0},
    {"unknown_codes_change_nothing", 14, 1, "\x1b[2;4;7;8;22;39;49m", 14, 1},
    {"cyan_on_blue_blinking", 7, 0, "\x1b[0;5;36;44m", 3, 9},
};

class Colours : public LocalAnsiTest, public ::testing::WithParamInterface<ColourCase> {};

TEST_P(Colours, SetTheCurrentColourAndTheCellsDrawnAfter) {
    const ColourCase& c = GetParam();
    door_state.current_foreground = static_cast<int16_t>(c.foreground);
    door_state.current_background = static_cast<int16_t>(c.background);
    put(c.input + "A");
    EXPECT_EQ(door_state.current_foreground, c.end_foreground);
    EXPECT_EQ(door_state.current_background, c.end_background);
    EXPECT_EQ(host::video_char(1, 1), 'A');
    EXPECT_EQ(host::video_attribute(1, 1), c.end_background * 16 + c.end_foreground);
    expect_cursor(1, 2);
}

INSTANTIATE_TEST_SUITE_P(Sequences, Colours, ::testing::ValuesIn(COLOUR_CASES),
                         [](const auto& test) { return std::string(test.param.name); });

TEST_F(LocalAnsiTest, LocalAnsiColourAppliesThePair) {
    local_ansi_colour(3, 9);
    EXPECT_EQ(door_state.current_foreground, 3);
    EXPECT_EQ(door_state.current_background, 9);
    EXPECT_EQ(escape_length, 0);
    expect_cursor(1, 1);   // nothing drawn
}

TEST_F(LocalAnsiTest, LineFeedOnRow23ScrollsTheDoorWindowOnly) {
    for (int row = 1; row <= 23; ++row) screen_fill(row, 1, row, 80, 'A' + row - 1, 0x1F);
    cursor_goto(23, 5);
    put("\n");
    for (int row = 1; row <= 22; ++row) EXPECT_EQ(host::video_char(row, 1), 'A' + row);
    EXPECT_EQ(host::video_row(23), std::string(80, ' '));
    EXPECT_EQ(host::video_attribute(23, 1), 0x07);
    expect_status_rows_untouched();
    expect_cursor(23, 1);
}

TEST_F(LocalAnsiTest, EightiethCharacterWraps) {
    cursor_goto(4, 80);
    put("x");
    EXPECT_EQ(host::video_char(4, 80), 'x');
    expect_cursor(5, 1);

    screen_fill(1, 1, 1, 80, 'T', 0x07);
    cursor_goto(23, 80);
    put("y");
    EXPECT_EQ(host::video_char(22, 80), 'y');   // already scrolled up one row
    EXPECT_NE(host::video_char(1, 1), 'T');
    expect_cursor(23, 1);
    expect_status_rows_untouched();
}

TEST_F(LocalAnsiTest, EscapeGlyphCases) {
    put("\x1bX");
    EXPECT_EQ(host::video_char(1, 1), 27);
    EXPECT_EQ(host::video_char(1, 2), 'X');
    expect_cursor(1, 3);

    cursor_goto(5, 5);
    put("\x1b\x1b[A");
    EXPECT_EQ(host::video_char(5, 5), 27);
    expect_cursor(4, 6);
    EXPECT_EQ(escape_length, 0);
}

TEST_F(LocalAnsiTest, ControlCharactersAreDrawnAsGlyphs) {
    const std::string controls = "\x01\x02\x03\x04\x05\x06\x0b\x0e\x1a\x1c\x1f";
    put(controls);
    for (std::size_t i = 0; i < controls.size(); ++i)
        EXPECT_EQ(host::video_char(1, static_cast<int>(i) + 1),
                  static_cast<uint8_t>(controls[i]));
    local_ansi_putc(0);
    EXPECT_EQ(host::video_char(1, static_cast<int>(controls.size()) + 1), 0);
    expect_cursor(1, static_cast<int>(controls.size()) + 2);
}

TEST_F(LocalAnsiTest, BellGoesToTheConsoleAndDrawsNothing) {
    host::clear_console_output();
    cursor_goto(3, 5);
    put("\a");
    EXPECT_EQ(host::console_output(), "\a");
    EXPECT_EQ(host::video_row(3), std::string(80, ' '));
    expect_cursor(3, 5);
}

TEST_F(LocalAnsiTest, BackspaceDoesNotErase) {
    put("ab\b");
    EXPECT_EQ(host::video_char(1, 2), 'b');
    expect_cursor(1, 2);
}

TEST_F(LocalAnsiTest, OverLongSequenceIsDroppedAndTheRestIsText) {
    // ESC and "[" and 255 digits fill the 257 bytes; the next digit drops the sequence.
    put("\x1b[" + std::string(300, '1') + "A");
    EXPECT_EQ(escape_length, 0);
    EXPECT_EQ(host::video_row(1), std::string(45, '1') + "A" + std::string(34, ' '));
    expect_cursor(1, 47);
}

TEST_F(LocalAnsiTest, LongestSequenceThatFitsStillActs) {
    cursor_goto(5, 5);
    put("\x1b[" + std::string(253, '0') + "3B");   // final letter at index 256
    expect_cursor(8, 5);
    EXPECT_EQ(host::video_row(5), std::string(80, ' '));
}

TEST_F(LocalAnsiTest, CursorOnTheStatusRowsIsBroughtBackFirst) {
    for (int row = 1; row <= 23; ++row) screen_fill(row, 1, row, 80, 'A' + row - 1, 0x07);
    cursor_goto(25, 10);
    put("z");
    EXPECT_EQ(host::video_char(1, 1), 'B');   // scrolled one row
    EXPECT_EQ(host::video_char(23, 1), 'z');
    EXPECT_EQ(host::video_row(23).substr(1), std::string(79, ' '));
    // The status line is drawn anew over the rows.
    EXPECT_NE(host::video_row(25).find("[HOME] For Help"), std::string::npos);
    EXPECT_EQ(host::video_attribute(24, 1), 0x70);
    expect_cursor(23, 2);
}

TEST_F(LocalAnsiTest, ParseNumberAndApplySgr) {
    const char text[] = "\x1b[123;4x";
    for (int i = 0; text[i] != '\0'; ++i) escape_buffer[i] = static_cast<uint8_t>(text[i]);
    int16_t value = -1;
    EXPECT_EQ(ansi_parse_number(2, &value), 5);
    EXPECT_EQ(value, 123);
    EXPECT_EQ(ansi_parse_number(6, &value), 7);
    EXPECT_EQ(value, 4);
    EXPECT_EQ(ansi_parse_number(7, &value), 7);   // no digits: 0, position unchanged
    EXPECT_EQ(value, 0);

    EXPECT_EQ(ansi_apply_sgr(0x9E, 0), 0x07);
    EXPECT_EQ(ansi_apply_sgr(0x01, 1), 0x09);
    EXPECT_EQ(ansi_apply_sgr(0x01, 5), 0x81);
    EXPECT_EQ(ansi_apply_sgr(0x9F, 34), 0x99);
    EXPECT_EQ(ansi_apply_sgr(0x9F, 46), 0xBF);
    EXPECT_EQ(ansi_apply_sgr(0x9F, 38), 0x9F);
}

}  // namespace
