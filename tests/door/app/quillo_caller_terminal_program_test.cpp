// The built door on the terminals callers really have: screens 80 columns wide on a terminal
// of any width, with or without auto-wrap; and the code page found by asking the terminal
// (,utf8=auto), whether it answers in UTF-8, in code page 437 or not at all.
#include <arpa/inet.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <libtelnet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <memory>
#include <string>
#include <thread>

#include "tests/door/app/door_on_a_line.h"
#include "tests/support/pty_screen.h"
#include "tests/support/terminal_model.h"

namespace {

using door_test::Clock;
using door_test::has;
using door_test::read_bytes;
using door_test::free_port;
using door_test::loopback;
using door_test::write_bytes;
using test_support::TerminalModel;

constexpr int COMPARED_ROWS = 24;
constexpr int DOOR_COLUMNS = 80;

// What a caller's terminal of the given size shows after the door's bytes so far.
std::unique_ptr<TerminalModel> played(const std::string& bytes, int cols, bool auto_wrap) {
    auto screen = std::make_unique<TerminalModel>(25, cols, TerminalModel::Charset::Cp437);
    screen->set_auto_wrap(auto_wrap);
    screen->feed(bytes);
    return screen;
}

// Rows 1-24, columns 1-80 of an 80-column terminal with auto-wrap, a 132-column one and an
// 80-column one without auto-wrap read the same, and nothing is past column 80. The first
// shows `expected` (so that the screen compared is the one meant).
void expect_same_on_every_width(const std::string& bytes, const std::string& expected, const char* moment) {
    SCOPED_TRACE(moment);
    const auto narrow = played(bytes, DOOR_COLUMNS, true);
    const auto wide = played(bytes, 132, true);
    const auto no_wrap = played(bytes, DOOR_COLUMNS, false);
    EXPECT_TRUE(has(narrow->text(), expected)) << narrow->text();
    const std::string blank(132 - DOOR_COLUMNS, ' ');
    for (int r = 1; r <= COMPARED_ROWS; ++r) {
        const std::string row = narrow->cells(r, 1, DOOR_COLUMNS);
        EXPECT_EQ(wide->cells(r, 1, DOOR_COLUMNS), row) << "row " << r << "\n" << wide->text();
        EXPECT_EQ(no_wrap->cells(r, 1, DOOR_COLUMNS), row) << "row " << r << "\n" << no_wrap->text();
        EXPECT_EQ(wide->cells(r, DOOR_COLUMNS + 1, 132), blank) << "row " << r;
    }
}

struct WidthCase {
    const char* name;
    door_test::LineKind kind;
    bool fossil;
};

void PrintTo(const WidthCase& c, std::ostream* os) { *os << c.name; }

const WidthCase WIDTH_CASES[] = {
    {"SocketUart", door_test::LineKind::Socket, false},
    {"SocketFossil", door_test::LineKind::Socket, true},
    {"TerminalStdio", door_test::LineKind::Terminal, false},
};

}  // namespace

class QuilloScreenWidthTest : public ::testing::TestWithParam<WidthCase> {};

TEST_P(QuilloScreenWidthTest, MainHelpAndSavedScreensReadTheSameOnAnyWidth) {
    door_test::DoorDirectory dir;
    door_test::DoorOnALine door(dir, GetParam().kind, "Jane", GetParam().fossil);
    ASSERT_TRUE(door.started());
    const std::string question = "Would you like to post a message?";
    ASSERT_TRUE(door.receive_text(question)) << door.received();
    expect_same_on_every_width(door.received(), "There is no current message!", "main screen");

    door.send("Y");
    ASSERT_TRUE(door.receive_text("Abort your message.")) << door.received();
    expect_same_on_every_width(door.received(), "Abort your message.", "help screen");

    const std::size_t before_save = door.received().size();
    door.send("A line that is long enough to show the rules and boxes around it\r/S\r");
    ASSERT_TRUE(door.receive_until([&](const std::string& r) {
        return r.find(question, before_save) != std::string::npos;
    })) << door.received();
    expect_same_on_every_width(door.received(), "A line that is long enough", "after the save");
    door.send("N");
}

INSTANTIATE_TEST_SUITE_P(Lines, QuilloScreenWidthTest, ::testing::ValuesIn(WIDTH_CASES),
                         [](const ::testing::TestParamInfo<WidthCase>& test) { return std::string(test.param.name); });

namespace {

enum class Answers { Utf8, Cp437, None };

// A caller's terminal on the far end of the line, speaking telnet where the line does; it
// answers position requests as its terminal model does, or never.
class AskedCaller {
public:
    AskedCaller(int fd, bool telnet, Answers answers)
        : fd_(fd), answers_(answers),
          screen_(25, DOOR_COLUMNS, answers == Answers::Utf8 ? TerminalModel::Charset::Utf8 : TerminalModel::Charset::Cp437) {
        static const telnet_telopt_t options[] = {
            {TELNET_TELOPT_ECHO, TELNET_WONT, TELNET_DO},
            {TELNET_TELOPT_SGA, TELNET_WILL, TELNET_DO},
            {-1, 0, 0},
        };
        if (telnet) telnet_ = telnet_init(options, &AskedCaller::on_event, 0, this);
    }
    ~AskedCaller() {
        if (telnet_) telnet_free(telnet_);
        ::close(fd_);
    }

    void type(const std::string& bytes) {
        if (telnet_) telnet_send(telnet_, bytes.data(), bytes.size());
        else write_all(bytes.data(), bytes.size());
    }
    // Reads until the door's data holds text after `from`, or 10 s.
    bool wait_for(const std::string& text, std::size_t from = 0) {
        const auto end = Clock::now() + std::chrono::seconds(10);
        while (data_.find(text, from) == std::string::npos) {
            if (Clock::now() >= end) return false;
            pollfd p{fd_, POLLIN, 0};
            if (::poll(&p, 1, 20) <= 0) continue;
            char buffer[4096];
            const ssize_t n = ::read(fd_, buffer, sizeof buffer);
            if (n <= 0) return false;
            if (telnet_) telnet_recv(telnet_, buffer, static_cast<std::size_t>(n));
            else data(buffer, static_cast<std::size_t>(n));
            const std::string answers = screen_.take_answers();
            if (answers_ != Answers::None) type(answers);
        }
        return true;
    }
    const std::string& received() const { return data_; }
    const TerminalModel& screen() const { return screen_; }

private:
    static void on_event(telnet_t*, telnet_event_t* event, void* self) {
        auto* caller = static_cast<AskedCaller*>(self);
        if (event->type == TELNET_EV_DATA) caller->data(event->data.buffer, event->data.size);
        if (event->type == TELNET_EV_SEND) caller->write_all(event->data.buffer, event->data.size);
    }
    void data(const char* bytes, std::size_t size) {
        data_.append(bytes, size);
        screen_.feed(std::string_view(bytes, size));
    }
    void write_all(const char* bytes, std::size_t size) {
        while (size > 0) {
            const ssize_t n = ::send(fd_, bytes, size, MSG_NOSIGNAL);
            if (n <= 0) return;
            bytes += n;
            size -= static_cast<std::size_t>(n);
        }
    }

    int fd_;
    Answers answers_;
    telnet_t* telnet_ = nullptr;
    TerminalModel screen_;
    std::string data_;
};

struct AskCase {
    const char* name;
    bool telnet;  // on a listening telnet port; else on a raw socket the door inherits
    Answers answers;
};

void PrintTo(const AskCase& c, std::ostream* os) { *os << c.name; }

const AskCase ASK_CASES[] = {
    {"Utf8Terminal", false, Answers::Utf8},
    {"Cp437Terminal", false, Answers::Cp437},
    {"SilentTerminal", false, Answers::None},
    {"Utf8TerminalOnTelnet", true, Answers::Utf8},
    {"Cp437TerminalOnTelnet", true, Answers::Cp437},
    {"SilentTerminalOnTelnet", true, Answers::None},
};

}  // namespace

class QuilloCodePageTest : public ::testing::TestWithParam<AskCase> {};

// The caller types the whole visit ahead, before the terminal is asked: every key arrives, in
// order, and é is stored as code page 437's 82h whichever way the terminal sends it.
TEST_P(QuilloCodePageTest, TheDoorAsksTheTerminalAndKeepsTheKeysTypedAhead) {
    const AskCase& c = GetParam();
    door_test::DoorDirectory door;
    write_bytes(door.path / "BBS" / "DOOR.SYS", door_test::door_sys("Jane"));
    std::string setting;
    int caller_fd = -1, door_end = -1;
    uint16_t port = 0;
    if (c.telnet) {
        port = free_port();
        setting = "tcp-listen:" + std::to_string(port) + ",utf8=auto";
    } else {
        int ends[2];
        ASSERT_EQ(::socketpair(AF_UNIX, SOCK_STREAM, 0, ends), 0);
        caller_fd = ends[0];
        ::fcntl(caller_fd, F_SETFD, FD_CLOEXEC);
        door_end = ends[1];
        setting = "fd:" + std::to_string(door_end) + ",utf8=auto";
    }
    const auto started = Clock::now();
    test_support::PtyScreen sysop(test_support::PtyOptions{
        .program = QUILLO_PROGRAM,
        .args = {"quillo.cfg"},
        .env = {{"QUILLO_COM1", setting}, {"QUILLO_CONSOLE", "none"}, {"QUILLO_DRIVE_C", door.path.string()}, {"TMP", "C:\\"}},
        .cwd = door.path.string(),
    });
    ASSERT_TRUE(sysop.started()) << sysop.error();
    if (door_end >= 0) ::close(door_end);
    auto connected = started;
    if (c.telnet) {
        while (caller_fd < 0 && Clock::now() < started + std::chrono::seconds(30)) {
            int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
            sockaddr_in a = loopback(port);
            if (::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0) {
                caller_fd = fd;
                connected = Clock::now();
            } else {
                ::close(fd);
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            }
        }
    }
    ASSERT_GE(caller_fd, 0);
    AskedCaller caller(caller_fd, c.telnet, c.answers);
    caller.type(c.answers == Answers::Utf8 ? "YCaf\xC3\xA9\r/S\r" : "YCaf\x82\r/S\r");

    const std::string question = "Would you like to post a message?";
    ASSERT_TRUE(caller.wait_for(question)) << caller.received();
    const auto asked_in = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - connected);
    EXPECT_LT(asked_in.count(), 1500) << "the question came after " << asked_in.count() << " ms";
    const std::size_t first_question = caller.received().find(question);
    ASSERT_TRUE(caller.wait_for(question, first_question + 1)) << caller.received();
    EXPECT_TRUE(has(caller.screen().text(), "Written by: Jane")) << caller.screen().text();
    EXPECT_TRUE(has(caller.screen().text(), "Caf\u00E9")) << caller.screen().text();
    // The main screen's rule, whichever way the terminal shows it.
    EXPECT_TRUE(has(caller.screen().text(), "\u2500\u2500\u2500\u2500")) << caller.screen().text();
    if (c.telnet) {
        EXPECT_FALSE(has(caller.received(), "\xFF"));  // no telnet command among the data
    }

    caller.type("N");
    EXPECT_EQ(sysop.wait_exit(), 0) << sysop.text();
    EXPECT_EQ(read_bytes(door.path / "quillo.dat"), "Jane\r\nCaf\x82\r\n/S\r\n");
}

INSTANTIATE_TEST_SUITE_P(Terminals, QuilloCodePageTest, ::testing::ValuesIn(ASK_CASES),
                         [](const ::testing::TestParamInfo<AskCase>& test) { return std::string(test.param.name); });
