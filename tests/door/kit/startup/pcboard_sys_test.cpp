// PCBOARD.SYS with the first record of USERS: fields at the board's byte offsets, the field
// conversions, and the messages.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/resource.h>

#include <fcntl.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <functional>
#include <string>

#include "door/kit/startup/drop_files.h"
#include "door/kit/startup/drop_files_reading.h"
#include "tests/door/kit/startup/startup_failure.h"
#include "tests/door/kit/startup/startup_test_support.h"
#include "tests/support/kit_fixture.h"

namespace {

std::string int16_bytes(int value) {
    return {static_cast<char>(value & 0xFF), static_cast<char>((value >> 8) & 0xFF)};
}

void put(std::string& block, std::size_t offset, const std::string& bytes) {
    block.replace(offset, bytes.size(), bytes);
}

// PCBOARD.SYS as the board writes it: a record of fixed fields, texts padded with spaces,
// numbers as 16-bit words low byte first; 131 bytes in the board's later layout.
std::string board_pcboard_sys() {
    std::string b(131, '\0');
    put(b, 0, "-1");                  // display on
    put(b, 2, " 0");                  // printer off
    put(b, 4, "-1");                  // page bell
    put(b, 6, "-1");                  // caller alarm
    put(b, 8, " ");                   // sysop flag
    put(b, 9, "-1");                  // error corrected
    put(b, 11, "Y");                  // graphics
    put(b, 12, "U");                  // node chat
    put(b, 13, "38400");              // port opened at
    put(b, 18, "19200");              // connect speed
    put(b, 23, int16_bytes(17));      // user record
    put(b, 25, "ANN            ");    // first name, 15
    put(b, 40, "SECRET      ");       // password, 12
    put(b, 52, int16_bytes(842));     // logged on, minutes after midnight
    put(b, 54, int16_bytes(0));
    put(b, 56, "14:02");
    put(b, 61, int16_bytes(60));      // daily limit
    put(b, 63, int16_bytes(2048));
    put(b, 65, std::string(1, '\1'));
    put(b, 66, std::string(5, '\0'));
    put(b, 71, std::string(5, '\0'));
    put(b, 76, int16_bytes(0));
    put(b, 78, int16_bytes(0));
    put(b, 80, "    ");               // language
    put(b, 84, "ANN CALLER               ");  // full name, 25
    put(b, 109, int16_bytes(45));     // minutes left
    put(b, 111, std::string(1, '\3'));  // node
    put(b, 112, "00:00");             // event time
    put(b, 117, int16_bytes(0));
    put(b, 119, int16_bytes(0));
    put(b, 121, std::string(4, '\0'));
    put(b, 125, "2");                 // COM2
    put(b, 126, " ");
    put(b, 127, "Y");
    return b;
}

// The first record of USERS, 400 bytes.
std::string board_users() {
    std::string u(400, ' ');
    put(u, 0, "ANN CALLER               ");     // 25
    put(u, 25, "SPRINGFIELD, IL         ");     // city, 24
    put(u, 49, "SECRET      ");                 // 12
    put(u, 61, "217-555-0134 ");                // data phone, 13
    put(u, 74, "217-555-0199 ");                // home phone, 13
    put(u, 87, "261121");
    put(u, 93, "14:02");
    put(u, 98, "N");
    put(u, 99, "Z");
    put(u, 100, std::string(1, '\0'));
    put(u, 101, "261120");
    put(u, 107, std::string(1, '\x6E'));        // security 110
    put(u, 108, int16_bytes(42));
    return u;
}

class PcboardSysTest : public KitTest {
protected:
    void SetUp() override {
        KitTest::SetUp();
        std::strcpy(door_state.drop_file_dir, "C:\\BBS\\");
    }
    void write_both(const std::string& sys, const std::string& users) {
        write_file("BBS/PCBOARD.SYS", sys);
        write_file("BBS/USERS", users);
    }
};

TEST_F(PcboardSysTest, AsABoardWritesIt) {
    write_both(board_pcboard_sys(), board_users());
    door_read_pcboard_sys();
    const DoorState& s = door_state;
    EXPECT_EQ(s.com_port, 2);
    EXPECT_EQ(s.connect_speed, 19200);
    EXPECT_STREQ(s.user_name, "ANN CALLER");  // whole, first letter included
    EXPECT_STREQ(s.user_location, "SPRINGFIELD, IL");
    EXPECT_EQ(s.ansi_enabled, 1);
    EXPECT_EQ(s.security_level, 110);
    EXPECT_EQ(s.time_left, 45);
    EXPECT_STREQ(s.user_phone, "217-555-0134");
    EXPECT_EQ(s.node_number, 3);
    EXPECT_STREQ(s.user_alias, "ANN CALLER");
    EXPECT_EQ(s.error_correcting, 0);
    EXPECT_EQ(s.current_file, nullptr);
    EXPECT_STREQ(s.file_path, "C:\\BBS\\USERS");
    EXPECT_EQ(pc::host::console_output(), "");
}

std::string shown(int value) { return std::to_string(value); }
std::string shown(const char* text) { return text; }
#define FIELD(name) [](const DoorState& s) { return shown(s.name); }

struct ByteCase {
    const char* what;
    std::size_t offset;
    std::string bytes;
    bool in_users;  // else PCBOARD.SYS
    std::function<std::string(const DoorState&)> field;
    std::string expected;
};

// Shown in test listings and failure messages instead of the bytes of the case.
void PrintTo(const ByteCase& c, std::ostream* os) { *os << c.what; }

const ByteCase BYTE_CASES[] = {
    {"speed_word_is_local", 18, "Local", false, FIELD(connect_speed), "0"},
    {"speed_padded_after", 18, "2400 ", false, FIELD(connect_speed), "2400"},
    {"speed_padded_before", 18, " 9600", false, FIELD(connect_speed), "9600"},
    {"speed_padded_both_sides", 18, " 300 ", false, FIELD(connect_speed), "300"},
    {"speed_five_digits", 18, "14400", false, FIELD(connect_speed), "14400"},
    {"speed_blank", 18, "     ", false, FIELD(connect_speed), "0"},
    {"speed_with_nul", 18, std::string("24\0" "00", 5), false, FIELD(connect_speed), "2400"},
    {"name_with_nul_inside", 84, std::string("ANN\0CALLER", 10), false, FIELD(user_name), "ANNCALLER"},
    {"name_with_leading_spaces", 84, "   ANN CALLER            ", false, FIELD(user_name), "ANN CALLER"},
    {"name_all_spaces", 84, std::string(25, ' '), false, FIELD(user_name), ""},
    {"name_fills_the_field", 84, "ABCDEFGHIJKLMNOPQRSTUVWXY", false, FIELD(user_name), "ABCDEFGHIJKLMNOPQRSTUVWXY"},
    {"name_to_alias", 84, "BOB                      ", false, FIELD(user_alias), "BOB"},
    {"graphics_Y", 11, "Y", false, FIELD(ansi_enabled), "1"},
    {"graphics_lower_y", 11, "y", false, FIELD(ansi_enabled), "0"},
    {"graphics_N", 11, "N", false, FIELD(ansi_enabled), "0"},
    {"port_digit_0", 125, "0", false, FIELD(com_port), "0"},
    {"port_digit_2", 125, "2", false, FIELD(com_port), "2"},
    {"minutes_300", 109, "\x2C\x01", false, FIELD(time_left), "300"},
    {"minutes_negative", 109, "\xFF\xFF", false, FIELD(time_left), "-1"},
    {"node_12", 111, "\x0C", false, FIELD(node_number), "12"},
    {"node_signed", 111, "\xFF", false, FIELD(node_number), "-1"},
    {"security_200", 107, "\xC8", true, FIELD(security_level), "200"},
    {"city_with_leading_spaces", 25, "  OAK PARK              ", true, FIELD(user_location), "OAK PARK"},
    {"phone_with_nul", 61, std::string("555\0-1234    ", 13), true, FIELD(user_phone), "555-1234"},
};

class ByteCaseTest : public PcboardSysTest, public ::testing::WithParamInterface<ByteCase> {};

TEST_P(ByteCaseTest, ConvertsTheBytes) {
    const ByteCase& c = GetParam();
    std::string sys = board_pcboard_sys();
    std::string users = board_users();
    put(c.in_users ? users : sys, c.offset, c.bytes);
    write_both(sys, users);
    door_read_pcboard_sys();
    EXPECT_EQ(c.field(door_state), c.expected);
}

INSTANTIATE_TEST_SUITE_P(Pcboard, ByteCaseTest, ::testing::ValuesIn(BYTE_CASES),
                         [](const auto& test) { return std::string(test.param.what); });

TEST_F(PcboardSysTest, ExactBlockSizesAndLowerCaseNamesAreRead) {
    write_file("bbs/pcboard.sys", board_pcboard_sys().substr(0, 130));
    write_file("bbs/users", board_users());
    door_read_pcboard_sys();
    EXPECT_STREQ(door_state.user_name, "ANN CALLER");
    EXPECT_EQ(door_state.security_level, 110);
}

TEST_F(PcboardSysTest, BinaryModeKeepsLineEndsAndCtrlZ) {
    std::string sys = board_pcboard_sys();
    put(sys, 84, "ANN\r\n\x1A CALLER            ");
    write_both(sys, board_users());
    door_read_pcboard_sys();
    EXPECT_STREQ(door_state.user_name, "ANN\r\n\x1A CALLER");
}

TEST_F(PcboardSysTest, UsersOf399BytesEndsTheProgram) {
    write_both(board_pcboard_sys(), board_users().substr(0, 399));
    EXPECT_STARTUP_FAILURE(door_read_pcboard_sys(),
                           "\xFE Error reading file: C:\\BBS\\USERS!\n\a\a");
}

TEST_F(PcboardSysTest, PcboardSysOf129BytesEndsTheProgram) {
    write_both(board_pcboard_sys().substr(0, 129), board_users());
    EXPECT_STARTUP_FAILURE(door_read_pcboard_sys(),
                           "\xFE Error reading file: C:\\BBS\\PCBOARD.SYS!\n\a\a");
}

TEST_F(PcboardSysTest, MissingPcboardSys) {
    write_file("BBS/USERS", board_users());
    EXPECT_STARTUP_FAILURE(door_read_pcboard_sys(),
                           "\xFE ERROR: C:\\BBS\\PCBOARD.SYS not found!\a\a\n");
}

TEST_F(PcboardSysTest, MissingUsersAfterAGoodPcboardSys) {
    write_file("BBS/PCBOARD.SYS", board_pcboard_sys());
    EXPECT_STARTUP_FAILURE(door_read_pcboard_sys(),
                           "\xFE ERROR: C:\\BBS\\USERS not found!\a\a\n");
}

TEST_F(PcboardSysTest, UnreadablePcboardSys) {
    write_both(board_pcboard_sys(), board_users());
    ::chmod(path("BBS/PCBOARD.SYS").c_str(), 0);
    EXPECT_STARTUP_FAILURE((leave_no_descriptor_free(), door_read_pcboard_sys()),
                           "\xFE ERROR opening file: C:\\BBS\\PCBOARD.SYS!\a\a\n");
}

TEST_F(PcboardSysTest, DirectoryOrFifoAtEitherNameCannotBeOpened) {
    for (const char* name : {"PCBOARD.SYS", "USERS"}) {
        SCOPED_TRACE(name);
        std::filesystem::remove_all(path("BBS"));
        write_both(board_pcboard_sys(), board_users());
        const std::string at = path(std::string("BBS/") + name);
        const std::string message = std::string("\xFE ERROR opening file: C:\\BBS\\") + name + "!\a\a\n";
        std::filesystem::remove(at);
        std::filesystem::create_directories(at);
        EXPECT_STARTUP_FAILURE(door_read_pcboard_sys(), message);
        std::filesystem::remove(at);
        ASSERT_EQ(::mkfifo(at.c_str(), 0600), 0);
        EXPECT_STARTUP_FAILURE(door_read_pcboard_sys(), message);
    }
}

// A failure in either file leaves every caller and line field as it was.
TEST_F(PcboardSysTest, NothingIsSetBeforeBothBlocksAreRead) {
    const std::string fresh = caller_and_line(door_state);
    write_both(board_pcboard_sys(), board_users().substr(0, 399));
    EXPECT_EQ(door_read_pcboard_files(), DropFileResult::TooShort);
    EXPECT_EQ(caller_and_line(door_state), fresh);
    EXPECT_STREQ(door_state.line_buffer, "");

    std::remove(path("BBS/USERS").c_str());
    EXPECT_EQ(door_read_pcboard_files(), DropFileResult::NotFound);
    EXPECT_EQ(caller_and_line(door_state), fresh);
    EXPECT_EQ(door_state.current_file, nullptr);
}

TEST(DoorTrim, SpacesOffBothEndsOnly) {
    const std::pair<const char*, const char*> cases[] = {
        {"  ANN CALLER  ", "ANN CALLER"}, {"ANN", "ANN"},   {"     ", ""},
        {"", ""},                         {"\tA\t", "\tA\t"}, {" \r A \n ", "\r A \n"},
    };
    for (const auto& [before, after] : cases) {
        char text[32];
        std::strcpy(text, before);
        door_trim(text);
        EXPECT_STREQ(text, after) << "from \"" << before << "\"";
    }
}

}  // namespace
