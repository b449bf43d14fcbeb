// The door configuration file: its lines, the board type keywords, the local logon and every
// message of the configuration file with its exact bytes.
#include "door/kit/startup/config_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstring>
#include <filesystem>
#include <string>

#include "door/kit/startup/door_state.h"
#include "pc/dos.h"
#include "pc/host/machine/machine.h"
#include "tests/door/kit/startup/startup_failure.h"
#include "tests/door/kit/startup/startup_test_support.h"
#include "tests/support/kit_fixture.h"

namespace {

// A DOOR.SYS just long enough to be read, so that a configuration can be run to its end.
std::string small_door_sys(const std::string& name) {
    std::vector<std::string> lines(36, "0");
    lines[0] = "COM1:";
    lines[1] = "2400";
    lines[9] = name;
    lines[35] = name;
    return dos_lines(lines);
}

class ConfigFileTest : public KitTest {};

struct AcceptedConfig {
    const char* what;
    std::string file;         // quillo.cfg as written
    const char* second_arg;   // nullptr: none
    const char* drop_file_dir;
    const char* bbs_name;
    const char* sysop_name;
    int32_t locked_speed;
};

// Shown in test listings and failure messages instead of the bytes of the case.
void PrintTo(const AcceptedConfig& c, std::ostream* os) { *os << c.what; }

const AcceptedConfig ACCEPTED_CONFIGS[] = {
    {"keyword in lower case", "gap\r\nC:\\BBS\\\r\nThe Board\r\nThe Sysop\r\n38400\r\n", nullptr,
     "C:\\BBS\\", "The Board", "The Sysop", 38400},
    {"keyword in mixed case", "GaP\r\nC:\\BBS\\\r\nB\r\nS\r\n\r\n", nullptr, "C:\\BBS\\", "B",
     "S", 0},
    {"line 2 lower case without backslash", "GAP\r\nc:\\bbs\r\nB\r\nS\r\n0\r\n", nullptr,
     "C:\\BBS\\", "B", "S", 0},
    {"line 2 with its backslash", "GAP\r\nc:\\Bbs\\\r\nB\r\nS\r\n0\r\n", nullptr, "C:\\BBS\\",
     "B", "S", 0},
    {"empty line 2 is the root", "GAP\r\n\r\nB\r\nS\r\n0\r\n", nullptr, "\\", "B", "S", 0},
    {"names kept as written, spaces too", "GAP\r\nC:\\BBS\\\r\n  The  Board \r\nsysop\t\r\n\r\n",
     nullptr, "C:\\BBS\\", "  The  Board ", "sysop\t", 0},
    {"line 5 without digits", "GAP\r\nC:\\BBS\\\r\nB\r\nS\r\nnone\r\n", nullptr, "C:\\BBS\\",
     "B", "S", 0},
    {"line 5 after blanks, with its unit", "GAP\r\nC:\\BBS\\\r\nB\r\nS\r\n \t19200 bps\r\n",
     nullptr, "C:\\BBS\\", "B", "S", 19200},
    {"five lines, the last without line feed", "GAP\r\nC:\\BBS\\\r\nB\r\nS\r\n57600", nullptr,
     "C:\\BBS\\", "B", "S", 57600},
    {"lines without CR, and a sixth line", "GAP\nC:\\BBS\\\nB\nS\n9600\n0\n", nullptr,
     "C:\\BBS\\", "B", "S", 9600},
    {"a number as second argument is no local logon", "GAP\r\nC:\\BBS\\\r\nB\r\nS\r\n0\r\n",
     "5", "C:\\BBS\\", "B", "S", 0},
};

class AcceptedConfigTest : public ConfigFileTest,
                           public ::testing::WithParamInterface<AcceptedConfig> {};

TEST_P(AcceptedConfigTest, ReadsTheBoardAndRunsTheReader) {
    const AcceptedConfig& c = GetParam();
    write_file("quillo.cfg", c.file);
    std::string drop_dir = std::strcmp(c.drop_file_dir, "\\") == 0 ? "" : "bbs/";
    write_file(drop_dir + "DOOR.SYS", small_door_sys("Ann Caller"));
    CommandLine args = c.second_arg ? CommandLine{"quillo", "quillo.cfg", c.second_arg}
                                    : CommandLine{"quillo", "quillo.cfg"};
    args.install();

    door_read_config();

    EXPECT_STREQ(door_state.drop_file_dir, c.drop_file_dir);
    EXPECT_STREQ(door_state.bbs_name, c.bbs_name);
    EXPECT_STREQ(door_state.sysop_name, c.sysop_name);
    EXPECT_EQ(door_state.locked_speed, c.locked_speed);
    EXPECT_STREQ(door_state.user_name, "Ann Caller");  // DOOR.SYS was read
    EXPECT_EQ(door_state.current_file, nullptr);
    EXPECT_STREQ(door_state.arg_vector[1], "QUILLO.CFG");  // upper-cased in place
    EXPECT_EQ(pc::host::console_output(), "");
}

INSTANTIATE_TEST_SUITE_P(Config, AcceptedConfigTest, ::testing::ValuesIn(ACCEPTED_CONFIGS),
                         [](const auto& test) {
                             std::string name;
                             for (const char* p = test.param.what; *p; ++p)
                                 name += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
                             return name;
                         });

// Each keyword selects its reader: with no drop file there, the reader names the file it
// looked for.
TEST_F(ConfigFileTest, EachKeywordSelectsItsDropFile) {
    const std::pair<const char*, const char*> keywords[] = {
        {"GAP", "DOOR.SYS"},     {"PCB", "PCBOARD.SYS"}, {"SF", "SFDOORS.DAT"},
        {"RBBS", "DORINFO1.DEF"}, {"WC", "CALLINFO.BBS"}, {"TRIBBS", "TRIBBS.SYS"},
        {"WWIV", "CHAIN.TXT"},    {"DOOR32", "DOOR32.SYS"},
    };
    for (const auto& [keyword, file] : keywords) {
        SCOPED_TRACE(keyword);
        write_file("quillo.cfg", std::string(keyword) + "\r\nc:\\bbs\\\r\nB\r\nS\r\n\r\n");
        CommandLine args{"quillo", "quillo.cfg"};
        args.install();
        EXPECT_STARTUP_FAILURE(door_read_config(), "\xFE ERROR: C:\\BBS\\" + std::string(file) +
                                                       " not found!\a\a\n");
    }
}

struct RejectedConfig {
    const char* what;
    const char* file;        // nullptr: no file
    std::vector<std::string> args;
    std::string console;
};

void PrintTo(const RejectedConfig& c, std::ostream* os) { *os << c.what; }

class RejectedConfigTest : public ConfigFileTest,
                           public ::testing::WithParamInterface<RejectedConfig> {};

TEST_P(RejectedConfigTest, EndsWithItsMessage) {
    const RejectedConfig& c = GetParam();
    if (c.file) write_file("quillo.cfg", c.file);
    std::vector<std::string> storage = c.args;
    std::vector<char*> argv;
    for (std::string& arg : storage) argv.push_back(arg.data());
    argv.push_back(nullptr);
    door_state.arg_count = static_cast<int16_t>(storage.size());
    door_state.arg_vector = argv.data();
    pc::host::console_input_end();

    EXPECT_STARTUP_FAILURE(door_read_config(), c.console);
}

const RejectedConfig REJECTED_CONFIGS[] = {
    {"no_file_name", "GAP\r\n\r\nB\r\nS\r\n\r\n", {"quillo"},
     "\xFE ERROR: Config file name not specified on command line!\a\a\n"},
    {"file_missing", nullptr, {"quillo", "c:\\door\\quillo.cfg"},
     "\xFE ERROR: Unable to open file: C:\\DOOR\\QUILLO.CFG!\a\a\n"},
    {"four_lines", "GAP\r\nC:\\BBS\\\r\nB\r\nS\r\n", {"quillo", "quillo.cfg"},
     "\xFE Error reading file: QUILLO.CFG!\n\a\a"},
    {"four_lines_even_for_a_local_logon", "GAP\r\nC:\\BBS\\\r\nB\r\nS\r\n",
     {"quillo", "quillo.cfg", "local"}, "\xFE Error reading file: QUILLO.CFG!\n\a\a"},
    {"empty_file", "", {"quillo", "quillo.cfg"}, "\xFE Error reading file: QUILLO.CFG!\n\a\a"},
    {"ctrl_z_ends_the_file", "GAP\r\nC:\\BBS\\\r\nB\r\n\x1AS\r\n0\r\n", {"quillo", "quillo.cfg"},
     "\xFE Error reading file: QUILLO.CFG!\n\a\a"},
    {"keyword_with_trailing_blank", "gap \r\nC:\\BBS\\\r\nB\r\nS\r\n\r\n", {"quillo", "quillo.cfg"},
     "\xFE Invalid BBS type GAP !\a\a\n"},
    {"keyword_with_leading_blank", " GAP\r\nC:\\BBS\\\r\nB\r\nS\r\n\r\n", {"quillo", "quillo.cfg"},
     "\xFE Invalid BBS type  GAP!\a\a\n"},
    {"unknown_board", "Other\r\nC:\\BBS\\\r\nB\r\nS\r\n\r\n", {"quillo", "quillo.cfg"},
     "\xFE Invalid BBS type OTHER!\a\a\n"},
    {"empty_type", "\r\nC:\\BBS\\\r\nB\r\nS\r\n\r\n", {"quillo", "quillo.cfg"},
     "\xFE Invalid BBS type !\a\a\n"},
    {"percent_in_type_is_text", "%s%n\r\nC:\\BBS\\\r\nB\r\nS\r\n\r\n", {"quillo", "quillo.cfg"},
     "\xFE Invalid BBS type %S%N!\a\a\n"},
};

INSTANTIATE_TEST_SUITE_P(Config, RejectedConfigTest, ::testing::ValuesIn(REJECTED_CONFIGS),
                         [](const auto& test) { return std::string(test.param.what); });

// A configuration that is no file is one that cannot be opened; a FIFO is not waited on.
TEST_F(ConfigFileTest, DirectoryOrFifoAsTheConfigurationCannotBeOpened) {
    CommandLine args{"quillo", "quillo.cfg"};
    args.install();
    std::filesystem::create_directories(path("quillo.cfg"));
    EXPECT_STARTUP_FAILURE(door_read_config(), "\xFE ERROR: Unable to open file: QUILLO.CFG!\a\a\n");
    std::filesystem::remove(path("quillo.cfg"));
    ASSERT_EQ(::mkfifo(path("quillo.cfg").c_str(), 0600), 0);
    args.install();
    EXPECT_STARTUP_FAILURE(door_read_config(), "\xFE ERROR: Unable to open file: QUILLO.CFG!\a\a\n");
}

TEST_F(ConfigFileTest, LocalWithABadTypeStartsTheLocalLogon) {
    write_file("quillo.cfg", "NOBOARD\r\nc:\\bbs\r\nThe Board\r\nThe Sysop\r\n38400\r\n");
    CommandLine args{"quillo", "quillo.cfg", "Local"};
    args.install();
    pc::host::console_input("Sysop Sam\n");

    door_read_config();

    EXPECT_STREQ(door_state.arg_vector[2], "LOCAL");
    EXPECT_STREQ(door_state.user_name, "Sysop Sam");
    EXPECT_STREQ(door_state.bbs_name, "The Board");
    EXPECT_EQ(door_state.locked_speed, 38400);
    // The directory is finished only for a drop file.
    EXPECT_STREQ(door_state.drop_file_dir, "c:\\bbs");
    EXPECT_EQ(pc::host::console_output(),
              "\xFE Local Logon\n\xFE Please enter your name: ");
}

class LocalLogonTest : public KitTest {};

TEST_F(LocalLogonTest, TakesTheTypedNameAndLeavesTheRestLocal) {
    pc::host::console_input("  Sam  Sysop \n");
    door_local_logon();

    EXPECT_STREQ(door_state.user_name, "  Sam  Sysop ");  // exactly as typed
    EXPECT_STREQ(door_state.user_alias, "  Sam  Sysop ");
    EXPECT_EQ(door_state.connect_speed, 0);
    EXPECT_EQ(door_state.com_port, 0);
    EXPECT_EQ(door_state.time_left, 60);
    EXPECT_EQ(door_state.security_level, 0);
    EXPECT_EQ(door_state.node_number, 1);
    EXPECT_EQ(door_state.ansi_enabled, 1);
    EXPECT_EQ(pc::host::console_output(), "\xFE Local Logon\n\xFE Please enter your name: ");
}

TEST_F(LocalLogonTest, AnEmptyLineAsksAgain) {
    pc::host::console_input("\n\nSam\n");
    door_local_logon();

    EXPECT_STREQ(door_state.user_name, "Sam");
    EXPECT_EQ(pc::host::console_output(),
              "\xFE Local Logon\n"
              "\xFE Please enter your name: "
              "\xFE Please enter your name: "
              "\xFE Please enter your name: ");
}

TEST_F(LocalLogonTest, ALongNameIsCutToTheField) {
    pc::host::console_input(std::string(120, 'N') + "\n");
    door_local_logon();

    EXPECT_EQ(std::string(door_state.user_name), std::string(81, 'N'));
    EXPECT_EQ(std::string(door_state.user_alias), std::string(81, 'N'));
}

TEST_F(LocalLogonTest, InputEndingBeforeANameEndsTheProgram) {
    pc::host::console_input("\n");
    pc::host::console_input_end();
    EXPECT_STARTUP_FAILURE(door_local_logon(),
                           "\xFE Local Logon\n"
                           "\xFE Please enter your name: "
                           "\xFE Please enter your name: \n"
                           "\xFE ERROR: Input ended before a name was entered!\a\a\n");
}

class LineReaderTest : public KitTest {};

TEST_F(LineReaderTest, SplitsLongLinesAndKeepsALastLineWithoutLineFeed) {
    write_file("lines.txt", std::string(300, 'x') + "\r\n\r\n  tail\t");
    std::FILE* file = pc::fopen("lines.txt", "r");
    ASSERT_NE(file, nullptr);
    char buffer[256];

    ASSERT_NE(door_get_line(file, buffer, sizeof buffer), nullptr);
    EXPECT_EQ(std::string(buffer), std::string(255, 'x'));
    ASSERT_NE(door_get_line(file, buffer, sizeof buffer), nullptr);
    EXPECT_EQ(std::string(buffer), std::string(45, 'x'));
    ASSERT_NE(door_get_line(file, buffer, sizeof buffer), nullptr);
    EXPECT_STREQ(buffer, "");
    ASSERT_NE(door_get_line(file, buffer, sizeof buffer), nullptr);
    EXPECT_STREQ(buffer, "  tail\t");  // nothing but the line feed is stripped
    EXPECT_EQ(door_get_line(file, buffer, sizeof buffer), nullptr);
    EXPECT_EQ(door_get_line(file, buffer, sizeof buffer), nullptr);
    std::fclose(file);
}

}  // namespace
