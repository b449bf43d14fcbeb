// DOOR32.SYS as boards write it: a local visit, a serial line, a telnet socket the board hands
// down, and what becomes of COM1 in each case; then the socket handle's own failures.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstring>
#include <string>
#include <vector>

#include "door/kit/serial/serial_port.h"
#include "door/kit/startup/drop_files.h"
#include "door/kit/startup/drop_files_reading.h"
#include "pc/com_binding.h"
#include "tests/door/kit/startup/startup_failure.h"
#include "tests/door/kit/startup/startup_test_support.h"
#include "tests/support/kit_fixture.h"

namespace {

// Line 2 of a case written as this is replaced by the descriptor of a connected socket.
constexpr const char* SOCKET = "{socket}";

enum class Com1 { NoLine, Socket };

struct BoardFile {
    const char* what;
    std::vector<std::string> lines;
    Com1 com1;  // what COM1 carries afterwards
    int16_t com_port;
    int32_t connect_speed;
    const char* user_name;
    const char* user_alias;
    int16_t security_level, time_left, ansi_enabled, node_number;
};

void PrintTo(const BoardFile& c, std::ostream* os) { *os << c.what; }

const BoardFile BOARD_FILES[] = {
    {"local visit at the sysop's keyboard",
     {"0", "0", "0", "Board 1.0", "1", "Sam Sysop", "Sam", "255", "1440", "1", "1"},
     Com1::NoLine, 0, 0, "Sam Sysop", "Sam", 255, 1440, 1, 1},
    {"local visit with a speed is still local",
     {"0", "0", "38400", "Board 1.0", "1", "Sam Sysop", "Sam", "255", "60", "1", "2"},
     Com1::NoLine, 0, 0, "Sam Sysop", "Sam", 255, 60, 1, 2},
    {"serial caller: COM1 as the machine has it, whatever line 2 holds",
     {"1", "1", "38400", "Board 1.0", "17", "Ann Caller", "Annie", "110", "45", "1", "3"},
     Com1::NoLine, 1, 38400, "Ann Caller", "Annie", 110, 45, 1, 3},
    {"serial caller with an ASCII terminal",
     {"1", "0", "2400", "Board 1.0", "17", "Ann Caller", "Annie", "10", "30", "0", "1"},
     Com1::NoLine, 1, 2400, "Ann Caller", "Annie", 10, 30, 0, 1},
    {"telnet caller on the socket the board hands down",
     {"2", SOCKET, "38400", "Board 1.0", "17", "Ann Caller", "Annie", "110", "45", "1", "4"},
     Com1::Socket, 1, 38400, "Ann Caller", "Annie", 110, 45, 1, 4},
    {"telnet caller with no speed runs at the fastest",
     {"2", SOCKET, "0", "Board 1.0", "17", "Ann Caller", "Annie", "110", "45", "1", "4"},
     Com1::Socket, 1, SOCKET_LINE_SPEED, "Ann Caller", "Annie", 110, 45, 1, 4},
    {"AVATAR terminal speaks ANSI",
     {"2", SOCKET, "115200", "Board 1.0", "17", "Ann Caller", "Annie", "110", "45", "2", "4"},
     Com1::Socket, 1, 115200, "Ann Caller", "Annie", 110, 45, 1, 4},
    {"RIP terminal speaks ANSI",
     {"1", "1", "9600", "Board 1.0", "17", "Ann Caller", "Annie", "110", "45", "3", "1"},
     Com1::NoLine, 1, 9600, "Ann Caller", "Annie", 110, 45, 1, 1},
    {"MAX terminal speaks ANSI",
     {"1", "1", "9600", "Board 1.0", "17", "Ann Caller", "Annie", "110", "45", "4", "1"},
     Com1::NoLine, 1, 9600, "Ann Caller", "Annie", 110, 45, 1, 1},
    {"unknown emulation is plain text",
     {"1", "1", "9600", "Board 1.0", "17", "Ann Caller", "Annie", "110", "45", "5", "1"},
     Com1::NoLine, 1, 9600, "Ann Caller", "Annie", 110, 45, 0, 1},
    {"unknown line type is a local visit",
     {"3", "5", "9600", "Board 1.0", "17", "Ann Caller", "Annie", "110", "45", "1", "1"},
     Com1::NoLine, 0, 0, "Ann Caller", "Annie", 110, 45, 1, 1},
    {"names longer than a field are cut",
     {"0", "0", "0", "B", "1", std::string(90, 'N'), std::string(90, 'H'), "0", "5", "1", "1"},
     Com1::NoLine, 0, 0, "NNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNN",
     "HHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHH", 0, 5,
     1, 1},
};

class Door32Test : public KitTest {
protected:
    void SetUp() override {
        KitTest::SetUp();
        std::strcpy(door_state.drop_file_dir, "C:\\NODE1\\");
    }
    void TearDown() override {
        if (caller >= 0) ::close(caller);
        KitTest::TearDown();
        if (door_end >= 0 && !bound) ::close(door_end);
    }
    // A connected socket: the board's end, handed to the door, and the caller's.
    std::string make_socket() {
        int ends[2];
        EXPECT_EQ(::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends), 0);
        caller = ends[0];
        door_end = ends[1];
        return std::to_string(door_end);
    }
    // Boards on Linux write the name in lower case.
    void write_door32(std::vector<std::string> lines) {
        for (std::string& line : lines)
            if (line == SOCKET) line = make_socket();
        write_file("NODE1/door32.sys", dos_lines(lines));
    }
    // Opens COM1 as door_init does and says whether a caller is on it.
    bool carrier_on_com1() {
        com_open(1);
        com_configure(door_state.connect_speed, 8, 0, 1);
        return com_carrier() != 0;
    }
    // Machine calls until done holds, or some seconds pass: the machine looks at its host
    // lines every so many calls.
    template <typename Done>
    static bool keep_calling(Done done) {
        for (int tries = 0; tries < 5000; ++tries) {
            for (int call = 0; call < 2048; ++call) (void)com_carrier();
            if (done()) return true;
            ::usleep(1000);
        }
        return false;
    }
    // What the door sends on COM1 reaches the caller's end of the socket, framed by telnet:
    // the caller gets the door's offers first, then the bytes with FFh doubled.
    bool reaches_caller_as_telnet() {
        com_write_byte(0xFF);
        com_write_byte('Q');
        std::string got;
        keep_calling([&] {
            char buffer[256];
            ssize_t n = ::recv(caller, buffer, sizeof buffer, MSG_DONTWAIT);
            if (n > 0) got.append(buffer, static_cast<std::size_t>(n));
            return got.ends_with("Q");
        });
        return got.ends_with("\xFF\xFFQ") && got.size() > 3;
    }

    int caller = -1;
    int door_end = -1;
    bool bound = false;
};

class Door32BoardFileTest : public Door32Test,
                            public ::testing::WithParamInterface<BoardFile> {};

TEST_P(Door32BoardFileTest, ReadsTheCallerAndTheLine) {
    const BoardFile& c = GetParam();
    write_door32(c.lines);
    door_read_door32_sys();
    bound = c.com1 == Com1::Socket;

    const DoorState& s = door_state;
    EXPECT_STREQ(s.file_path, "C:\\NODE1\\DOOR32.SYS");
    EXPECT_EQ(s.com_port, c.com_port);
    EXPECT_EQ(s.connect_speed, c.connect_speed);
    EXPECT_STREQ(s.user_name, c.user_name);
    EXPECT_STREQ(s.user_alias, c.user_alias);  // the author of a message
    EXPECT_EQ(s.security_level, c.security_level);
    EXPECT_EQ(s.time_left, c.time_left);
    EXPECT_EQ(s.ansi_enabled, c.ansi_enabled);
    EXPECT_EQ(s.node_number, c.node_number);
    EXPECT_STREQ(s.user_location, "");  // not in this format
    EXPECT_EQ(s.current_file, nullptr);
    EXPECT_EQ(pc::host::console_output(), "");

    if (s.com_port != 0) {
        EXPECT_EQ(carrier_on_com1(), c.com1 == Com1::Socket);
    }
    if (c.com1 == Com1::Socket) {
        EXPECT_TRUE(reaches_caller_as_telnet());
    }
}

INSTANTIATE_TEST_SUITE_P(Boards, Door32BoardFileTest, ::testing::ValuesIn(BOARD_FILES),
                         [](const auto& test) {
                             std::string name;
                             for (const char* p = test.param.what; *p; ++p)
                                 name += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
                             return name;
                         });

TEST_F(Door32Test, TheCallersKeysArriveFromTheSocket) {
    write_door32({"2", SOCKET, "38400", "B", "1", "Ann Caller", "Annie", "1", "5", "1", "1"});
    door_read_door32_sys();
    bound = true;
    ASSERT_TRUE(carrier_on_com1());
    ASSERT_EQ(::send(caller, "y", 1, 0), 1);
    ASSERT_TRUE(keep_calling([] { return com_byte_waiting() != 0; }));
    EXPECT_EQ(com_read_byte(), 'y');

    // The caller hangs up: the carrier goes.
    ::close(caller);
    caller = -1;
    EXPECT_TRUE(keep_calling([] { return com_carrier() == 0; }));
}

// What the sysop set for COM1 wins over the board's socket, QUILLO_COM1=none included.
class Door32SettingTest : public Door32Test, public ::testing::WithParamInterface<bool> {
protected:
    pc::host::Config config() override {
        pc::host::Config c = GetParam() ? config_with_memory_line() : pc::host::test_config(dir);
        c.com_setting[0] = true;
        return c;
    }
};

TEST_P(Door32SettingTest, TheMachinesSettingForCom1Stays) {
    const bool memory_line = GetParam();
    // A handle that is not open: never looked at, since COM1 is the sysop's.
    write_door32({"2", "987654", "38400", "B", "1", "Ann Caller", "Annie", "1", "5", "1", "1"});
    door_read_door32_sys();
    EXPECT_EQ(door_state.com_port, 1);
    EXPECT_EQ(door_state.connect_speed, 38400);
    EXPECT_EQ(carrier_on_com1(), memory_line);
    if (memory_line) {
        com_write_byte('Q');
        EXPECT_EQ(pc::host::memory_line(1).take_received(), "Q");
    }
    EXPECT_EQ(pc::host::console_output(), "");
}

INSTANTIATE_TEST_SUITE_P(Com1, Door32SettingTest, ::testing::Values(false, true),
                         [](const auto& test) {
                             return test.param ? std::string("MemoryLine") : std::string("None");
                         });

// Comm type 0 says "local" for boards that run every door on a pty; a line the sysop's settings
// name is the caller's all the same, at line 3's speed (the fastest when it gives none).
struct LocalTypeCase {
    const char* what;
    int setting_com;      // the port with a QUILLO_COMn setting, 0 for none
    bool line;            // the setting names a line (else it is "none")
    const char* speed;    // line 3
    int16_t com_port;
    int32_t connect_speed;
};

void PrintTo(const LocalTypeCase& c, std::ostream* os) { *os << c.what; }

const LocalTypeCase LOCAL_TYPE_CASES[] = {
    {"line_on_com1", 1, true, "38400", 1, 38400},
    {"line_without_speed", 1, true, "0", 1, SOCKET_LINE_SPEED},
    {"line_on_com2", 2, true, "19200", 2, 19200},
    {"setting_none", 1, false, "38400", 0, 0},
};

class Door32LocalTypeTest : public Door32Test, public ::testing::WithParamInterface<LocalTypeCase> {
protected:
    pc::host::Config config() override {
        pc::host::Config c = pc::host::test_config(dir);
        const int i = GetParam().setting_com - 1;
        if (i < 0) return c;
        c.com_setting[i] = true;
        if (GetParam().line) c.com[i].kind = pc::host::LineKind::Memory;
        return c;
    }
};

TEST_P(Door32LocalTypeTest, TheSettingsLineWins) {
    const LocalTypeCase& c = GetParam();
    write_door32({"0", "987654", c.speed, "Envy", "1", "Ann Caller", "Annie", "1", "5", "1", "1"});
    door_read_door32_sys();
    EXPECT_EQ(door_state.comm_type, COMM_LOCAL);
    EXPECT_EQ(door_state.com_port, c.com_port);
    EXPECT_EQ(door_state.connect_speed, c.connect_speed);
    EXPECT_EQ(pc::host::console_output(), "");
    if (c.com_port != 0) {
        pc::host::memory_line(c.com_port).set_carrier(true);
        com_open(c.com_port);
        com_write_byte('Q');
        EXPECT_EQ(pc::host::memory_line(c.com_port).take_received(), "Q");
    }
}

INSTANTIATE_TEST_SUITE_P(Settings, Door32LocalTypeTest, ::testing::ValuesIn(LOCAL_TYPE_CASES),
                         [](const auto& test) { return std::string(test.param.what); });

// QUILLO_COM2=fd:N on the very socket DOOR32.SYS hands to COM1: the two ports would take each
// other's bytes, so the machine refuses the binding and the kit says which setting holds it.
class Door32SharedSocketTest : public Door32Test {
protected:
    pc::host::Config config() override {
        pc::host::Config c = pc::host::test_config(dir);
        handle = std::stoi(make_socket());
        bound = true;  // the machine closes the line it carries
        c.com[1].kind = pc::host::LineKind::Descriptor;
        c.com[1].descriptor = handle;
        c.com_setting[1] = true;
        return c;
    }
    int handle = -1;
};

TEST_F(Door32SharedSocketTest, IsRefusedWithOneLine) {
    int other = 0;
    EXPECT_EQ(pc::bind_com_to_telnet_handle(1, handle, &other), pc::ComBinding::Taken);
    EXPECT_EQ(other, 2);
    write_door32({"2", std::to_string(handle), "38400", "B", "1", "Ann Caller", "Annie", "1", "5", "1", "1"});
    EXPECT_STARTUP_FAILURE(door_read_door32_sys(),
                           "\xFE ERROR: The drop file names socket handle " + std::to_string(handle) +
                               ", which QUILLO_COM2 already carries!\a\a\n");
}

struct BadHandle {
    const char* what;
    const char* line2;
    const char* shown;
};

// Shown in test listings and failure messages instead of the bytes of the case.
void PrintTo(const BadHandle& c, std::ostream* os) { *os << c.what; }

const BadHandle BAD_HANDLES[] = {
    {"closed", "987654", "987654"},
    {"negative", "-1", "-1"},
    {"beyond any descriptor", "99999999999", "2147483647"},
};

class Door32BadHandleTest : public Door32Test, public ::testing::WithParamInterface<BadHandle> {};

TEST_P(Door32BadHandleTest, IsOneLineAndExitCode1) {
    const BadHandle& c = GetParam();
    write_door32({"2", c.line2, "38400", "B", "1", "Ann Caller", "Annie", "1", "5", "1", "1"});
    EXPECT_STARTUP_FAILURE(door_read_door32_sys(),
                           std::string("\xFE ERROR: The drop file names socket handle ") +
                               c.shown + ", which is not open!\a\a\n");
}

INSTANTIATE_TEST_SUITE_P(Handles, Door32BadHandleTest, ::testing::ValuesIn(BAD_HANDLES),
                         [](const auto& test) {
                             std::string name;
                             for (const char* p = test.param.what; *p; ++p)
                                 name += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
                             return name;
                         });

// The machine's service on its own: a port outside 1-4 is refused, and a second binding of a
// port already bound keeps the first.
TEST_F(Door32Test, TheMachineBindsAPortOnce) {
    const int handle = std::stoi(make_socket());
    EXPECT_EQ(pc::bind_com_to_telnet_handle(0, handle), pc::ComBinding::NoSuchPort);
    EXPECT_EQ(pc::bind_com_to_telnet_handle(5, handle), pc::ComBinding::NoSuchPort);
    EXPECT_EQ(pc::bind_com_to_telnet_handle(2, handle), pc::ComBinding::Bound);
    bound = true;
    EXPECT_EQ(pc::bind_com_to_telnet_handle(2, handle), pc::ComBinding::KeptSetting);
}

}  // namespace
