// The seven line-oriented drop files: a board's own file of each kind, the line-level cases of
// each conversion, and the frame's messages with their exact bytes.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <fcntl.h>
#include <unistd.h>

#include <cstring>
#include <functional>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "door/kit/startup/drop_files.h"
#include "door/kit/startup/drop_files_reading.h"
#include "tests/door/kit/startup/drop_file_samples.h"
#include "tests/door/kit/startup/startup_failure.h"
#include "tests/door/kit/startup/startup_test_support.h"
#include "tests/support/kit_fixture.h"

namespace {

struct Format {
    const char* keyword;
    const char* file_name;
    void (*read)();
    std::vector<std::string> (*sample)();
    int lines_needed;
};

const Format DOOR_SYS{"GAP", "DOOR.SYS", door_read_door_sys, sample_door_sys, 36};
const Format DORINFO_DEF{"RBBS", "DORINFO1.DEF", door_read_dorinfo_def, sample_dorinfo_def, 12};
const Format CHAIN_TXT{"WWIV", "CHAIN.TXT", door_read_chain_txt, sample_chain_txt, 21};
const Format TRIBBS_SYS{"TRIBBS", "TRIBBS.SYS", door_read_tribbs_sys, sample_tribbs_sys, 19};
const Format CALLINFO_BBS{"WC", "CALLINFO.BBS", door_read_callinfo_bbs, sample_callinfo_bbs, 35};
const Format SFDOORS_DAT{"SF", "SFDOORS.DAT", door_read_sfdoors_dat, sample_sfdoors_dat, 24};
const Format DOOR32_SYS{"DOOR32", "DOOR32.SYS", door_read_door32_sys, sample_door32_sys, 11};
const Format* const ALL_FORMATS[] = {&DOOR_SYS,     &DORINFO_DEF,  &CHAIN_TXT,  &TRIBBS_SYS,
                                     &CALLINFO_BBS, &SFDOORS_DAT,  &DOOR32_SYS};

// The drop files live in C:\BBS\, as line 2 of the configuration names it after its finishing.
class TextDropFileTest : public KitTest {
protected:
    void SetUp() override {
        KitTest::SetUp();
        std::strcpy(door_state.drop_file_dir, "C:\\BBS\\");
    }
    void write_drop_file(const Format& format, const std::vector<std::string>& lines) {
        write_file(std::string("BBS/") + format.file_name, dos_lines(lines));
    }
    // The fields read from the board's whole sample file, kept apart in C:\REF\; the door
    // state is fresh again afterwards.
    std::string reference(const Format& format) {
        write_file(std::string("REF/") + format.file_name, dos_lines(format.sample()));
        std::strcpy(door_state.drop_file_dir, "C:\\REF\\");
        format.read();
        std::string fields = caller_and_line(door_state);
        door_state = DoorState{};
        std::strcpy(door_state.drop_file_dir, "C:\\BBS\\");
        return fields;
    }
};

// ---- A board's own file of each kind ----

// What the reader takes from the board's sample file; a field left out is not looked at.
struct BoardFileCase {
    const Format* format;
    std::optional<int16_t> com_port = std::nullopt;
    std::optional<int32_t> connect_speed = std::nullopt;
    std::optional<int16_t> node_number = std::nullopt;
    const char* user_name = nullptr;
    const char* user_alias = nullptr;
    const char* user_location = nullptr;
    const char* user_phone = nullptr;
    std::optional<int16_t> security_level = std::nullopt;
    std::optional<int16_t> time_left = std::nullopt;
    std::optional<int16_t> ansi_enabled = std::nullopt;
    std::optional<int16_t> error_correcting = std::nullopt;
    const char* file_path = nullptr;
    bool file_closed = false;     // no drop file left open
    bool console_silent = false;  // nothing written on the console
};

void PrintTo(const BoardFileCase& c, std::ostream* os) { *os << c.format->file_name; }

const BoardFileCase BOARD_FILES[] = {
    {.format = &DOOR_SYS, .com_port = 2, .connect_speed = 19200, .node_number = 3,
     .user_name = "Ann Caller", .user_alias = "Annie", .user_location = "Springfield, IL",
     .user_phone = "217-555-0134", .security_level = 110, .time_left = 45, .ansi_enabled = 1,
     .error_correcting = 0,  // line 38 says Y, but this format's reader never sets it
     .file_path = "C:\\BBS\\DOOR.SYS", .file_closed = true, .console_silent = true},
    {.format = &DORINFO_DEF, .com_port = 2, .connect_speed = 19200,
     .node_number = 1,  // not in this format
     .user_name = "ANN CALLER", .user_alias = "ANN CALLER", .user_location = "Springfield, IL",
     .user_phone = "", .security_level = 110, .time_left = 45, .ansi_enabled = 1,
     .file_closed = true},
    {.format = &CHAIN_TXT, .com_port = 2, .connect_speed = 19200, .node_number = 1,
     .user_name = "Ann Caller", .user_alias = "Annie", .security_level = 110, .time_left = 45,
     .ansi_enabled = 1, .file_closed = true},
    {.format = &TRIBBS_SYS, .com_port = 2, .connect_speed = 19200, .node_number = 3,
     .user_name = "Ann Caller", .user_alias = "Annie",
     .user_location = "",  // line 9 holds the city, but the reader takes none
     .user_phone = "217-555-0134", .security_level = 110, .time_left = 45, .ansi_enabled = 1,
     .error_correcting = 1},
    {.format = &CALLINFO_BBS, .com_port = 2, .connect_speed = 19200, .node_number = 3,
     .user_name = "Ann Caller", .user_alias = "Ann Caller", .user_location = "Springfield, IL",
     .user_phone = "217-555-0134", .security_level = 110, .time_left = 45, .ansi_enabled = 1,
     .error_correcting = 1},
    {.format = &SFDOORS_DAT, .com_port = 2, .connect_speed = 19200, .node_number = 3,
     .user_name = "Ann Caller", .user_alias = "Ann Caller", .user_location = "",
     .security_level = 110, .time_left = 45, .ansi_enabled = 1, .error_correcting = 1},
};

class BoardFileTest : public TextDropFileTest,
                      public ::testing::WithParamInterface<BoardFileCase> {};

TEST_P(BoardFileTest, ReadsTheBoardsOwnFile) {
    const BoardFileCase& c = GetParam();
    write_drop_file(*c.format, c.format->sample());
    c.format->read();
    const DoorState& s = door_state;
    if (c.com_port) {
        EXPECT_EQ(s.com_port, *c.com_port);
    }
    if (c.connect_speed) {
        EXPECT_EQ(s.connect_speed, *c.connect_speed);
    }
    if (c.node_number) {
        EXPECT_EQ(s.node_number, *c.node_number);
    }
    if (c.user_name) {
        EXPECT_STREQ(s.user_name, c.user_name);
    }
    if (c.user_alias) {
        EXPECT_STREQ(s.user_alias, c.user_alias);
    }
    if (c.user_location) {
        EXPECT_STREQ(s.user_location, c.user_location);
    }
    if (c.user_phone) {
        EXPECT_STREQ(s.user_phone, c.user_phone);
    }
    if (c.security_level) {
        EXPECT_EQ(s.security_level, *c.security_level);
    }
    if (c.time_left) {
        EXPECT_EQ(s.time_left, *c.time_left);
    }
    if (c.ansi_enabled) {
        EXPECT_EQ(s.ansi_enabled, *c.ansi_enabled);
    }
    if (c.error_correcting) {
        EXPECT_EQ(s.error_correcting, *c.error_correcting);
    }
    if (c.file_path) {
        EXPECT_STREQ(s.file_path, c.file_path);
    }
    if (c.file_closed) {
        EXPECT_EQ(s.current_file, nullptr);
    }
    if (c.console_silent) {
        EXPECT_EQ(pc::host::console_output(), "");
    }
}

INSTANTIATE_TEST_SUITE_P(DropFiles, BoardFileTest, ::testing::ValuesIn(BOARD_FILES),
                         [](const auto& test) { return std::string(test.param.format->keyword); });

// ---- Line-level cases: one or two lines of a board's file changed ----

std::string shown(int value) { return std::to_string(value); }
std::string shown(const char* text) { return text; }
#define FIELD(name) [](const DoorState& s) { return shown(s.name); }

struct LineCase {
    const char* what;
    const Format* format;
    std::vector<std::pair<int, std::string>> lines;  // line number from 1, its new text
    std::function<std::string(const DoorState&)> field;
    std::string expected;
};

// Shown in test listings and failure messages instead of the bytes of the case.
void PrintTo(const LineCase& c, std::ostream* os) { *os << c.what << " in " << c.format->keyword; }

const std::string LONG_TEXT(100, 'L');

const LineCase LINE_CASES[] = {
    {"COM0 with a speed is local", &DOOR_SYS, {{1, "COM0:"}, {2, "38400"}}, FIELD(connect_speed), "0"},
    {"COM0 is no port", &DOOR_SYS, {{1, "COM0:"}}, FIELD(com_port), "0"},
    {"COM1 without colon", &DOOR_SYS, {{1, "COM1"}}, FIELD(com_port), "1"},
    {"port line shorter than three", &DOOR_SYS, {{1, "C1"}}, FIELD(com_port), "0"},
    {"port line shorter than three is local", &DOOR_SYS, {{1, "C1"}}, FIELD(connect_speed), "0"},
    {"empty port line", &DOOR_SYS, {{1, ""}}, FIELD(com_port), "0"},
    {"GR", &DOOR_SYS, {{20, "GR"}}, FIELD(ansi_enabled), "1"},
    {"NG", &DOOR_SYS, {{20, "NG"}}, FIELD(ansi_enabled), "0"},
    {"gr", &DOOR_SYS, {{20, "gr"}}, FIELD(ansi_enabled), "0"},
    {"GR and a space", &DOOR_SYS, {{20, "GR "}}, FIELD(ansi_enabled), "0"},
    {"7E", &DOOR_SYS, {{20, "7E"}}, FIELD(ansi_enabled), "0"},
    {"text longer than the field", &DOOR_SYS, {{10, LONG_TEXT}}, FIELD(user_name), std::string(81, 'L')},
    {"number with a sign", &DOOR_SYS, {{19, "  -5"}}, FIELD(time_left), "-5"},
    {"number modulo 2^16", &DOOR_SYS, {{15, "65646"}}, FIELD(security_level), "110"},
    {"first and last name", &DORINFO_DEF, {{7, "JOHN"}, {8, "SMITH"}}, FIELD(user_name), "JOHN SMITH"},
    {"first and last name to the alias", &DORINFO_DEF, {{7, "JOHN"}, {8, "SMITH"}}, FIELD(user_alias), "JOHN SMITH"},
    {"empty last name leaves a space", &DORINFO_DEF, {{7, "JOHN"}, {8, ""}}, FIELD(user_name), "JOHN "},
    {"long first and last name cut", &DORINFO_DEF, {{7, std::string(80, 'F')}, {8, "SMITH"}},
     FIELD(user_name), std::string(80, 'F') + " "},
    {"speed, BAUD and framing", &DORINFO_DEF, {{5, "38400 BAUD,N,8,1"}}, FIELD(connect_speed), "38400"},
    {"COM0 with a speed still gives the speed", &DORINFO_DEF, {{4, "COM0"}}, FIELD(connect_speed), "19200"},
    {"graphics 2 is no flag 1", &DORINFO_DEF, {{10, "2"}}, FIELD(ansi_enabled), "0"},
    {"3599 seconds", &CHAIN_TXT, {{16, "3599"}}, FIELD(time_left), "59"},
    {"60 seconds", &CHAIN_TXT, {{16, "60"}}, FIELD(time_left), "1"},
    {"59 seconds", &CHAIN_TXT, {{16, "59"}}, FIELD(time_left), "0"},
    {"a day of seconds", &CHAIN_TXT, {{16, "86400"}}, FIELD(time_left), "1440"},
    {"more seconds than minutes can hold", &CHAIN_TXT, {{16, "2147483647"}}, FIELD(time_left), "32767"},
    {"whole line port", &CHAIN_TXT, {{21, "COM2"}}, FIELD(com_port), "0"},
    {"TRIBBS N", &TRIBBS_SYS, {{16, "N"}}, FIELD(error_correcting), "0"},
    {"TRIBBS lower-case y", &TRIBBS_SYS, {{16, "y"}}, FIELD(error_correcting), "0"},
    {"TRIBBS ANSI N", &TRIBBS_SYS, {{6, "N"}}, FIELD(ansi_enabled), "0"},
    {"code 0", &CALLINFO_BBS, {{2, "0"}}, FIELD(connect_speed), "2400"},
    {"code 1", &CALLINFO_BBS, {{2, "1"}}, FIELD(connect_speed), "300"},
    {"code 2", &CALLINFO_BBS, {{2, "2"}}, FIELD(connect_speed), "1200"},
    {"code 3", &CALLINFO_BBS, {{2, "3"}}, FIELD(connect_speed), "9600"},
    {"code 4", &CALLINFO_BBS, {{2, "4"}}, FIELD(connect_speed), "19200"},
    {"code 5 is local", &CALLINFO_BBS, {{2, "5"}}, FIELD(connect_speed), "0"},
    {"code 6 is unchanged", &CALLINFO_BBS, {{2, "6"}}, FIELD(connect_speed), "0"},
    {"code 6 keeps the port", &CALLINFO_BBS, {{2, "6"}}, FIELD(com_port), "2"},
    {"code -1 is unchanged", &CALLINFO_BBS, {{2, "-1"}}, FIELD(connect_speed), "0"},
    {"COLOR", &CALLINFO_BBS, {{6, "COLOR"}}, FIELD(ansi_enabled), "1"},
    {"color", &CALLINFO_BBS, {{6, "color"}}, FIELD(ansi_enabled), "0"},
    {"MONO", &CALLINFO_BBS, {{6, "MONO"}}, FIELD(ansi_enabled), "0"},
    {"MNP/ARQ Connection", &CALLINFO_BBS, {{33, "MNP/ARQ Connection"}}, FIELD(error_correcting), "1"},
    {"MNP/ARQ connection", &CALLINFO_BBS, {{33, "MNP/ARQ connection"}}, FIELD(error_correcting), "0"},
    {"MNP/ARQ Connection and a space", &CALLINFO_BBS, {{33, "MNP/ARQ Connection "}}, FIELD(error_correcting), "0"},
    {"Normal Connection", &CALLINFO_BBS, {{33, "Normal Connection"}}, FIELD(error_correcting), "0"},
    {"SF TRUE", &SFDOORS_DAT, {{10, "TRUE"}}, FIELD(ansi_enabled), "1"},
    {"SF FALSE", &SFDOORS_DAT, {{10, "FALSE"}}, FIELD(ansi_enabled), "0"},
    {"SF true", &SFDOORS_DAT, {{10, "true"}}, FIELD(ansi_enabled), "0"},
    {"SF error correcting FALSE", &SFDOORS_DAT, {{21, "FALSE"}}, FIELD(error_correcting), "0"},
    {"SF error correcting true", &SFDOORS_DAT, {{21, "true"}}, FIELD(error_correcting), "0"},
    {"SF port is the whole line", &SFDOORS_DAT, {{6, "2"}}, FIELD(com_port), "2"},
};

class LineCaseTest : public TextDropFileTest, public ::testing::WithParamInterface<LineCase> {};

TEST_P(LineCaseTest, ConvertsTheLine) {
    const LineCase& c = GetParam();
    std::vector<std::string> lines = c.format->sample();
    for (const auto& [number, text] : c.lines) lines.at(number - 1) = text;
    write_drop_file(*c.format, lines);
    c.format->read();
    EXPECT_EQ(c.field(door_state), c.expected);
}

std::string test_name(const char* what) {
    std::string name;
    for (const char* p = what; *p; ++p) {
        if (std::isalnum(static_cast<unsigned char>(*p))) name += *p;
        else if (*p == '-') name += "minus";
        else name += '_';
    }
    return name;
}

INSTANTIATE_TEST_SUITE_P(DropFiles, LineCaseTest, ::testing::ValuesIn(LINE_CASES),
                         [](const auto& test) {
                             return test_name(test.param.what) + "_" + test.param.format->keyword;
                         });

// ---- The whole file ----

class FormatTest : public TextDropFileTest, public ::testing::WithParamInterface<const Format*> {};

TEST_P(FormatTest, OneLineTooFewEndsTheProgram) {
    const Format& f = *GetParam();
    std::vector<std::string> lines = f.sample();
    lines.resize(f.lines_needed - 1);
    write_drop_file(f, lines);
    EXPECT_STARTUP_FAILURE(f.read(), "\xFE Error reading file: C:\\BBS\\" +
                                         std::string(f.file_name) + "!\n\a\a");
}

TEST_P(FormatTest, ALastLineWithoutLineFeedIsRead) {
    const Format& f = *GetParam();
    const std::string whole = reference(f);
    std::vector<std::string> lines = f.sample();
    lines.resize(f.lines_needed);
    std::string text = dos_lines(lines);
    text.resize(text.size() - 2);
    write_file(std::string("BBS/") + f.file_name, text);

    f.read();

    EXPECT_EQ(caller_and_line(door_state), whole);
}

TEST_P(FormatTest, LowerCaseNameAndNoCarriageReturns) {
    const Format& f = *GetParam();
    const std::string whole = reference(f);
    std::string unix_text;
    for (const std::string& line : f.sample()) unix_text += line + "\n";
    std::string lower = f.file_name;
    for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    write_file("bbs/" + lower, unix_text);

    f.read();

    EXPECT_EQ(caller_and_line(door_state), whole);
}

TEST_P(FormatTest, MissingFile) {
    const Format& f = *GetParam();
    EXPECT_STARTUP_FAILURE(f.read(), "\xFE ERROR: C:\\BBS\\" + std::string(f.file_name) +
                                         " not found!\a\a\n");
}

TEST_P(FormatTest, UnreadableFile) {
    const Format& f = *GetParam();
    write_drop_file(f, f.sample());
    ::chmod(path(std::string("BBS/") + f.file_name).c_str(), 0);
    EXPECT_STARTUP_FAILURE((leave_no_descriptor_free(), f.read()),
                           "\xFE ERROR opening file: C:\\BBS\\" + std::string(f.file_name) +
                               "!\a\a\n");
}

// Something at the name that is no file: it is there, so not "not found", but it cannot be
// opened; a FIFO is refused at once instead of waiting for a writer.
TEST_P(FormatTest, DirectoryOrFifoAtTheNameCannotBeOpened) {
    const Format& f = *GetParam();
    const std::string at = path(std::string("BBS/") + f.file_name);
    const std::string message = "\xFE ERROR opening file: C:\\BBS\\" + std::string(f.file_name) + "!\a\a\n";
    std::filesystem::create_directories(at);
    EXPECT_STARTUP_FAILURE(f.read(), message);
    std::filesystem::remove(at);
    ASSERT_EQ(::mkfifo(at.c_str(), 0600), 0);
    EXPECT_STARTUP_FAILURE(f.read(), message);
}

INSTANTIATE_TEST_SUITE_P(DropFiles, FormatTest, ::testing::ValuesIn(ALL_FORMATS),
                         [](const auto& test) { return std::string(test.param->keyword); });

TEST_F(TextDropFileTest, SamplesHaveTheBoardsLineCounts) {
    EXPECT_EQ(sample_door_sys().size(), 52u);
    EXPECT_EQ(sample_dorinfo_def().size(), 13u);
    EXPECT_EQ(sample_chain_txt().size(), 31u);
    EXPECT_EQ(sample_tribbs_sys().size(), 19u);
    EXPECT_EQ(sample_callinfo_bbs().size(), 36u);
    EXPECT_EQ(sample_sfdoors_dat().size(), 25u);
    EXPECT_EQ(sample_door32_sys().size(), 11u);
}

TEST_F(TextDropFileTest, CtrlZEndsTheFile) {
    std::vector<std::string> lines = sample_dorinfo_def();
    lines[10] = "\x1A" "110";
    write_drop_file(DORINFO_DEF, lines);
    EXPECT_STARTUP_FAILURE(door_read_dorinfo_def(),
                           "\xFE Error reading file: C:\\BBS\\DORINFO1.DEF!\n\a\a");
}

// ---- DORINFOn.DEF: the node's own file where DORINFO1.DEF is not there ----

struct DorinfoNodeCase {
    const char* name;
    std::vector<std::string> files;  // in C:\BBS\, each with its own name as the first name
    const char* node;                // the environment's NODE, or unset
    const char* read;                // the file read, or nullptr
    const char* message;             // else the start-up message
};

// Shown in test listings and failure messages instead of the bytes of the case.
void PrintTo(const DorinfoNodeCase& c, std::ostream* os) { *os << c.name; }

const DorinfoNodeCase DORINFO_NODE_CASES[] = {
    {"DorinfoOneFirst", {"DORINFO1.DEF", "DORINFO2.DEF"}, "2", "DORINFO1.DEF", nullptr},
    {"TheLoneNodesFile", {"DORINFO2.DEF"}, nullptr, "DORINFO2.DEF", nullptr},
    {"TheLoneFileInLowerCase", {"dorinfo12.def"}, nullptr, "dorinfo12.def", nullptr},
    {"TheLastNodeLookedFor", {"DORINFO255.DEF"}, nullptr, "DORINFO255.DEF", nullptr},
    {"TheNodeNamed", {"DORINFO2.DEF", "DORINFO3.DEF"}, "3", "DORINFO3.DEF", nullptr},
    {"ANodeNumberAboveNine", {"DORINFO2.DEF", "DORINFO10.DEF"}, " 10", "DORINFO10.DEF", nullptr},
    {"NoNumberInNodeIsNoNode", {"DORINFO4.DEF"}, "/usr/bin/node", "DORINFO4.DEF", nullptr},
    {"TheNamedNodesFileMissing", {"DORINFO3.DEF"}, "2", nullptr,
     "\xFE ERROR: C:\\BBS\\DORINFO2.DEF not found!\a\a\n"},
    {"SeveralNodesAndNoNumber", {"DORINFO2.DEF", "DORINFO3.DEF"}, nullptr, nullptr,
     "\xFE ERROR: C:\\BBS\\DORINFO1.DEF not found, and more than one node's DORINFOn.DEF is "
     "there: set NODE to this node's number!\a\a\n"},
    {"NoneThere", {"DORINFO256.DEF"}, nullptr, nullptr,
     "\xFE ERROR: C:\\BBS\\DORINFO1.DEF not found!\a\a\n"},
};

class DorinfoNodeTest : public TextDropFileTest,
                        public ::testing::WithParamInterface<DorinfoNodeCase> {
protected:
    void TearDown() override {
        ::unsetenv("NODE");
        TextDropFileTest::TearDown();
    }
};

TEST_P(DorinfoNodeTest, TakesTheNodesOwnFileAndNeverAnotherNodes) {
    const DorinfoNodeCase& c = GetParam();
    for (const std::string& file : c.files) {
        std::vector<std::string> lines = sample_dorinfo_def();
        lines[6] = file;
        write_file("BBS/" + file, dos_lines(lines));
    }
    ::unsetenv("NODE");
    if (c.node != nullptr) ::setenv("NODE", c.node, 1);
    if (c.read != nullptr) {
        door_read_dorinfo_def();
        EXPECT_EQ(std::string(door_state.user_name), std::string(c.read) + " CALLER");
        EXPECT_EQ(std::string(door_state.user_alias), std::string(c.read) + " CALLER");
    } else {
        EXPECT_STARTUP_FAILURE(door_read_dorinfo_def(), c.message);
    }
}

INSTANTIATE_TEST_SUITE_P(Nodes, DorinfoNodeTest, ::testing::ValuesIn(DORINFO_NODE_CASES),
                         [](const auto& test) { return std::string(test.param.name); });

// The core the readers wrap reports instead of ending the program.
TEST_F(TextDropFileTest, TheCoreReportsEachFailure) {
    EXPECT_EQ(door_read_text_drop_file(DOOR_SYS_FORMAT, door_try_next_line),
              DropFileResult::NotFound);
    std::vector<std::string> lines = sample_door_sys();
    lines.resize(35);
    write_drop_file(DOOR_SYS, lines);
    EXPECT_EQ(door_read_text_drop_file(DOOR_SYS_FORMAT, door_try_next_line),
              DropFileResult::TooShort);
    EXPECT_EQ(door_state.current_file, nullptr);
    write_drop_file(DOOR_SYS, sample_door_sys());
    EXPECT_EQ(door_read_text_drop_file(DOOR_SYS_FORMAT, door_try_next_line),
              DropFileResult::Read);
    EXPECT_EQ(pc::host::console_output(), "");
}

}  // namespace
