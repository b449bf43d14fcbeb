// The main screen and its question, and the closing-banner option on line 6.
#include <string>

#include "door/app/banner_option.h"
#include "door/app/main_screen.h"
#include "tests/door/app/app_test.h"

class MainScreenTest : public AppTest {};

TEST_F(MainScreenTest, TitleBarShadowMessageAndQuestion) {
    write_file("quillo.dat", "Ann\r\nhello\r\n/S\r\n");
    pc::host::type_text("n");
    EXPECT_EQ(ask_to_post(), 0);

    EXPECT_EQ(row_text(1), std::string(33, ' ') + "Quillo 1.0" + std::string(30, ' ') + "\xDC");
    for (int c = 1; c <= 73; ++c) ASSERT_EQ(attribute(1, c), 0x3F) << "column " << c;
    EXPECT_EQ(attribute(1, 74), 0x08);
    EXPECT_EQ(row_text(2), " " + std::string(73, '\xDF'));
    EXPECT_EQ(attribute(2, 2), 0x08);
    EXPECT_EQ(row_text(3), "Written by: Ann");
    EXPECT_EQ(row_text(5), "hello");
    EXPECT_EQ(row_text(7), "Would you like to post a message? (yes/No) No");
    EXPECT_EQ(attribute(7, 1), 0x03);
    EXPECT_EQ(attribute(7, 44), 0x0F);
    EXPECT_EQ(cursor_row(), 8);
}

TEST_F(MainScreenTest, AnswersToTheQuestion) {
    struct Answer {
        std::string keys;
        int result;
        std::string shown;
    };
    const Answer answers[] = {
        {"n", 0, "No"}, {"N", 0, "No"}, {"\n", 0, "No"},
        {"x5 N", 0, "No"},   // other keys change nothing on the screen
        {"y/A\n", 1, "Yes"}, {"Y/a\n", 1, "Yes"},
    };
    for (const Answer& a : answers) {
        SCOPED_TRACE("keys: " + a.keys);
        pc::host::type_text(a.keys);
        EXPECT_EQ(ask_to_post(), a.result);
        EXPECT_EQ(pc::host::keys_queued(), 0u);
        if (a.result == 0) {
            EXPECT_EQ(row_text(4), "Would you like to post a message? (yes/No) " + a.shown);
        } else {
            // The entry ran: its help screen is up, with the abort typed on row 19.
            EXPECT_EQ(row_text(1).substr(0, 12), "Enter a Pipe");
            EXPECT_EQ(row_text(19), a.keys.substr(1, 2));
        }
    }
}

TEST_F(MainScreenTest, BannerOptionFromTheSixthLine) {
    const std::string five = "GAP\r\nC:\\BBS\\\r\nBoard\r\nSysop\r\n38400\r\n";
    struct Option {
        std::string file;
        bool banner;
        const char* why;
    };
    const Option options[] = {
        {five + "0\r\n", false, "0"},
        {five + "\r\n", false, "empty sixth line"},
        {five + "2\r\n", true, "2"},
        {five + "-1\r\n", true, "-1"},
        {five + " 7\r\n", true, "7 after a blank"},
        {five + "abc\r\n", false, "letters only"},
        {five + "0", false, "0 without a line end"},
        {five + "99999\r\n", true, "a number too large for 16 bits is still on"},
        {five, true, "no sixth line"},
        {"GAP\r\nC:\\BBS\\\r\nBoard\r\nSysop\r\n", true, "four lines"},
        // A line of 79 characters or more counts as two: here the fifth line is the sixth read
        // and the "0" after it the seventh.
        {"GAP\r\nC:\\BBS\\\r\n" + std::string(85, 'B') + "\r\nSysop\r\n38400\r\n0\r\n", true,
         "a long third line"},
        {"GAP\r\nC:\\BBS\\\r\n" + std::string(85, 'B') + "\r\nSysop\r\n0\r\n", false,
         "a long third line makes line 5 the sixth read"},
    };
    for (const Option& o : options) {
        SCOPED_TRACE(o.why);
        write_file("door.cfg", o.file);
        show_closing_banner = 1;
        char program[] = "QUILLO";
        char config[] = "DOOR.CFG";
        char* argv[] = {program, config, nullptr};
        read_banner_option(argv);
        EXPECT_EQ(show_closing_banner != 0, o.banner);
    }
}

TEST_F(MainScreenTest, BannerOptionKeepsTheDefaultWhenTheFileIsGone) {
    char program[] = "QUILLO";
    char config[] = "GONE.CFG";
    char* argv[] = {program, config, nullptr};
    read_banner_option(argv);
    EXPECT_EQ(show_closing_banner, 1);
}
