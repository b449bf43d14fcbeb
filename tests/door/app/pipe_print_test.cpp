// Pipe codes: what a string through pipe_print leaves on the sysop's screen.
#include <string>
#include <vector>

#include "door/app/pipe_print.h"
#include "door/kit/console/door_output.h"
#include "door/kit/serial/key_input.h"
#include "tests/door/app/app_test.h"

namespace {

struct Shown {
    std::string text;
    int attribute;
};

struct PipeCase {
    std::string input;
    std::vector<Shown> shown;   // row 1 from column 1, after starting in light grey on black
};

const std::vector<PipeCase> PIPE_CASES = {
    {"|00Hello", {{"Hello", 0x0F}}},
    {"|0101. Blue", {{"01. Blue", 0x01}}},
    {"|09x|1515. Bright-White", {{"x", 0x09}, {"15. Bright-White", 0x0F}}},
    {"|10a|12b|14c", {{"a", 0x0A}, {"b", 0x0C}, {"c", 0x0E}}},
    {"|b3x|B3y", {{"xy", 0x37}}},
    {"|B4|14Y", {{"Y", 0x4E}}},
    {"|B2a|03b", {{"a", 0x27}, {"b", 0x23}}},
    {"|B8", {{"B8", 0x07}}},
    {"|B9", {{"B9", 0x07}}},
    {"||03", {{"|03", 0x07}}},
    {"50|", {{"50|", 0x07}}},
    {"|CX", {{"CX", 0x07}}},
    {"|PB", {{"PB", 0x07}}},
    {"|X5", {{"|X5", 0x07}}},
    // A code cut short by the end of the text is shown as text, never read beyond it.
    {"a|0", {{"a|0", 0x07}}},
    {"a|1", {{"a|1", 0x07}}},
    {"a|B", {{"aB", 0x07}}},
    {"a|C", {{"aC", 0x07}}},
    {"a|P", {{"aP", 0x07}}},
    {"a|", {{"a|", 0x07}}},
    // A foreground code needs a digit; anything else leaves the text as it stands.
    {"|0A|1x", {{"|0A|1x", 0x07}}},
    {"|03Enter a Pipe(|15|||03) and",
     {{"Enter a Pipe(", 0x03}, {"|", 0x0F}, {") and", 0x03}}},
    {"|03Would you like to post a message? (|15yes|03/|15No|03) ",
     {{"Would you like to post a message? (", 0x03}, {"yes", 0x0F}, {"/", 0x03},
      {"No", 0x0F}, {") ", 0x03}}},
};

}  // namespace

class PipePrintTest : public AppTest {};

TEST_F(PipePrintTest, CodesGiveTheirCharactersAndColoursOnTheScreen) {
    for (const PipeCase& c : PIPE_CASES) {
        SCOPED_TRACE("input: " + c.input);
        screen_fill(1, 1, 25, 80, ' ', 7);
        cursor_goto(1, 1);
        door_set_colour(7, 0);

        pipe_print(c.input.c_str());

        std::string expected_text;
        std::vector<int> expected_attributes;
        for (const Shown& run : c.shown) {
            expected_text += run.text;
            expected_attributes.insert(expected_attributes.end(), run.text.size(), run.attribute);
        }
        EXPECT_EQ(pc::host::video_row(1), expected_text + std::string(80 - expected_text.size(), ' '));
        for (std::size_t i = 0; i < expected_attributes.size(); ++i)
            EXPECT_EQ(attribute(1, static_cast<int>(i) + 1), expected_attributes[i]) << "column " << i + 1;
        EXPECT_EQ(cursor_column(), static_cast<int>(expected_text.size()) + 1);
    }
}

TEST_F(PipePrintTest, ColourHoldsFromOneCallToTheNext) {
    pipe_print("|B1|14");
    pipe_print("x");
    EXPECT_EQ(attribute(1, 1), 0x1E);
    EXPECT_EQ(door_current_foreground(), 14);
    EXPECT_EQ(door_current_background(), 1);
}

TEST_F(PipePrintTest, ClearScreenInAnyCase) {
    for (const char* code : {"|cl", "|Cl", "|CL"}) {
        SCOPED_TRACE(code);
        cursor_goto(1, 1);
        pipe_print("old text\nsecond row\n");
        pipe_print((std::string(code) + "new").c_str());
        EXPECT_EQ(row_text(1), "new");
        EXPECT_EQ(row_text(2), "");
        // The status line is drawn again, in black on light grey.
        EXPECT_EQ(attribute(24, 1), 0x70);
    }
}

TEST_F(PipePrintTest, PauseTakesOneKeyAndKeepsTheColours) {
    pc::host::type_text("xz");
    pipe_print("|14|B1a|pab|PAc");
    EXPECT_EQ(row_text(1), "abc");
    EXPECT_EQ(attribute(1, 3), 0x1E);
    EXPECT_EQ(pc::host::keys_queued(), 0u);   // each pause took its own key
}
