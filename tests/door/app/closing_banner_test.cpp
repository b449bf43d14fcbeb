// The closing banner on the caller's screen and on the sysop's.
#include <string>
#include <vector>

#include "door/app/pause_and_banner.h"
#include "door/kit/console/door_output.h"
#include "door/kit/serial/serial_port.h"
#include "tests/door/app/app_test.h"

namespace host = pc::host;

namespace {

// The caller's screen as lines of text: what came after the clear screen, without the colour
// sequences, split at each line end.
std::vector<std::string> caller_lines(const std::string& received) {
    const std::string clear = "\x1b[2J\x1b[H";
    const std::size_t start = received.find(clear);
    std::vector<std::string> lines(1);
    if (start == std::string::npos) return lines;
    for (std::size_t i = start + clear.size(); i < received.size(); ++i) {
        if (received[i] == '\x1b') {
            i = received.find('m', i);
            if (i == std::string::npos) break;
        } else if (received.compare(i, 2, "\n\r") == 0) {
            lines.emplace_back();
            ++i;
        } else {
            lines.back() += received[i];
        }
    }
    return lines;
}

constexpr char BULLET = '\xF9';
constexpr int FIELD_COLUMN = 29;

struct Letter {
    int field_row, cell;
    char letter;
    int attribute;
};
const Letter NAME[] = {
    {1, 15, 'N', 0x0F}, {2, 16, 'o', 0x0F}, {3, 17, 'r', 0x0F}, {4, 18, 'v', 0x0F},
    {5, 19, 'a', 0x07}, {6, 20, 'l', 0x07}, {7, 21, 'e', 0x07},
};

struct BandCell {
    int field_row, cell, attribute;
};
// The band edges of the first, a middle and the last row.
const BandCell BANDS[] = {
    {0, 0, 0x08},  {0, 7, 0x08},   {0, 8, 0x07},   {0, 15, 0x07},  {0, 16, 0x0F},  {0, 23, 0x0F},
    {9, 0, 0x07},  {9, 6, 0x07},   {9, 7, 0x0F},   {9, 14, 0x0F},  {9, 15, 0x07},  {9, 22, 0x07},
    {9, 23, 0x08}, {14, 0, 0x07},  {14, 1, 0x07},  {14, 2, 0x0F},  {14, 9, 0x0F},  {14, 10, 0x07},
    {14, 17, 0x07}, {14, 18, 0x08}, {14, 23, 0x08},
};

const std::string PROMPT = "Press any key to continue...";
const std::string PROMPT_COLOURS = "gWgWggWgWWgWggWggWgWgWgWgWgW";   // light grey, white

}  // namespace

class ClosingBannerTest : public AppTest {
protected:
    pc::host::Config config() override { return config_with_memory_line(); }
    void SetUp() override {
        AppTest::SetUp();
        open_remote_caller();
        door_set_colour(14, 1);
        host::memory_line(1).take_received();
    }
};

TEST_F(ClosingBannerTest, FieldNameSloganAndPromptThenOneKey) {
    host::memory_line(1).send("xy");
    closing_banner();
    EXPECT_EQ(com_read_byte(), 'y');   // one key taken, the next one left

    // The caller's screen: four empty rows, the field on rows 5 to 19 from column 29, the
    // slogan on row 20 and the prompt on row 25.
    const std::vector<std::string> lines = caller_lines(host::memory_line(1).take_received());
    ASSERT_EQ(lines.size(), 25u);
    for (int row = 0; row < 4; ++row) EXPECT_EQ(lines[row], "") << row + 1;
    for (int field_row = 0; field_row < 15; ++field_row) {
        std::string expected = std::string(FIELD_COLUMN - 1, ' ') + std::string(24, BULLET);
        for (const Letter& l : NAME)
            if (l.field_row == field_row) expected[FIELD_COLUMN - 1 + l.cell] = l.letter;
        EXPECT_EQ(lines[4 + field_row], expected) << "row " << 5 + field_row;
    }
    EXPECT_EQ(lines[19], std::string(24, ' ') + "Quality Software for the future!");
    for (int row = 20; row < 24; ++row) EXPECT_EQ(lines[row], "") << row + 1;
    EXPECT_EQ(lines[24], PROMPT);

    // The sysop's door window has 23 rows: the five line ends after the slogan scroll it up
    // by two, so the field stands on rows 3 to 17 and the prompt on row 23.
    const int first_row = 3;
    for (const BandCell& b : BANDS)
        EXPECT_EQ(attribute(first_row + b.field_row, FIELD_COLUMN + b.cell), b.attribute)
            << "field row " << b.field_row << " cell " << b.cell;
    for (const Letter& l : NAME) {
        EXPECT_EQ(host::video_char(first_row + l.field_row, FIELD_COLUMN + l.cell), l.letter);
        EXPECT_EQ(attribute(first_row + l.field_row, FIELD_COLUMN + l.cell), l.attribute) << l.letter;
    }
    EXPECT_EQ(row_text(first_row + 15), std::string(24, ' ') + "Quality Software for the future!");
    EXPECT_EQ(attribute(first_row + 15, 25), 0x0F);
    ASSERT_EQ(row_text(23), PROMPT);
    for (std::size_t i = 0; i < PROMPT.size(); ++i)
        EXPECT_EQ(attribute(23, static_cast<int>(i) + 1), PROMPT_COLOURS[i] == 'W' ? 0x0F : 0x07)
            << "prompt character " << i + 1;
}
