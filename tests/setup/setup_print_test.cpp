#include <gtest/gtest.h>

#include <string>

#include "setup/console.h"
#include "setup/setup_print.h"

namespace {

// The rows written so far as text and, beside it, each cell's colour as one hex digit.
struct Shown {
    std::string text;
    std::string colours;
};

Shown shown_rows(int rows) {
    const ScreenModel& screen = console_screen();
    Shown out;
    for (int row = 1; row <= rows; ++row) {
        if (row > 1) {
            out.text += '\n';
            out.colours += '\n';
        }
        std::string text = screen.row_text(row);
        out.text += text;
        // Only the cells that row_text kept (trailing blanks are dropped).
        int length = 0;
        for (int col = 1; col <= ScreenModel::COLS; ++col) {
            if (screen.cell(row, col).glyph != ' ') length = col;
        }
        for (int col = 1; col <= length; ++col) {
            out.colours += "0123456789ABCDEF"[screen.cell(row, col).colour];
        }
    }
    return out;
}

struct PrintCase {
    const char* input;
    const char* text;      // rows joined with '\n'
    const char* colours;   // one hex digit a cell, rows joined with '\n'
    int colour_after;
};

// Shown in test listings and failure messages instead of the bytes of the case.
void PrintTo(const PrintCase& c, std::ostream* os) { *os << ::testing::PrintToString(std::string(c.input)); }

class SetupPrintTable : public ::testing::TestWithParam<PrintCase> {};

TEST_P(SetupPrintTable, WritesTextAndColours) {
    const PrintCase& c = GetParam();
    console_reset();
    setup_print(c.input);
    int rows = console_screen().cursor_row();
    Shown shown = shown_rows(rows);
    EXPECT_EQ(shown.text, c.text) << "input: " << c.input;
    EXPECT_EQ(shown.colours, c.colours) << "input: " << c.input;
    EXPECT_EQ(console_screen().colour(), c.colour_after) << "input: " << c.input;
}

INSTANTIATE_TEST_SUITE_P(
    Codes, SetupPrintTable,
    ::testing::Values(
        PrintCase{"|3(|eS|3)|e Setup Program", "(S) Setup Program", "3F3FFFFFFFFFFFFFF", 15},
        PrintCase{"|4\nError", "\nError", "\n44444", 4},
        PrintCase{"|0Go", "Go", "AA", 10},
        PrintCase{"|FGo", "|FGo", "7777", 7},
        PrintCase{"|fGo", "|fGo", "7777", 7},
        // The character after a code is text, even a bar that would start another code.
        PrintCase{"|E|3x", "|3x", "FFF", 15},
        PrintCase{"a|", "a|", "77", 7},
        PrintCase{"a|E", "a", "7", 15},
        PrintCase{"||3x", "|x", "73", 3},
        PrintCase{"| x", "| x", "777", 7},
        PrintCase{"|1a|2a|3a|4a|5a|6a|7a|8a|9a|0a|Aa|Ba|Cb|Dd|Ee", "aaaaaaaaaaaabde",
                  "123456789ABCDEF", 15},
        PrintCase{"|ax|bx|cx|dx|ex", "xxxxx", "BCDEF", 15},
        // Control characters show as their glyphs; only a line end moves to a new row.
        PrintCase{"\x01\x07\t|1\xF9\xC4", "\u263A\u2022\u25CB\u2219\u2500", "77711", 1}));

}  // namespace
