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
#include <vector>

#include "tests/door/app/door_on_a_line.h"
#include "tests/support/pty_screen.h"
#include "pc/host/lines/terminal_probe.h"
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

// The kinds of terminal a caller has: one that wraps at once (a board's DOS terminal), one
// whose wrap waits, a wider one, one without auto-wrap, and one that answers nothing.
enum class Kind { AtOnce, Deferred, Wide, NoWrap, Silent };
constexpr Kind KINDS[] = {Kind::AtOnce, Kind::Deferred, Kind::Wide, Kind::NoWrap, Kind::Silent};
const char* name_of(Kind k) {
    switch (k) {
    case Kind::AtOnce: return "wraps at once";
    case Kind::Deferred: return "wrap waits";
    case Kind::Wide: return "132 columns";
    case Kind::NoWrap: return "no auto-wrap";
    case Kind::Silent: return "answers nothing";
    }
    return "";
}

std::unique_ptr<test_support::CallerScreen> screen_of(Kind k) {
    if (k == Kind::AtOnce || k == Kind::Silent) return std::make_unique<test_support::AtOnceTerminal>(25);
    auto t = std::make_unique<TerminalModel>(25, k == Kind::Wide ? 132 : DOOR_COLUMNS, TerminalModel::Charset::Cp437);
    t->set_auto_wrap(k != Kind::NoWrap);
    return t;
}

// A caller on the door's line, in a door directory of its own: the terminal shows what the door
// sends and answers what it is asked as that terminal would, or never.
class Caller {
public:
    Caller(const WidthCase& line, Kind kind, const std::string& message)
        : kind_(kind), screen_(screen_of(kind)) {
        door_test::write_bytes(dir_.path / "quillo.dat", message);
        door_ = std::make_unique<door_test::DoorOnALine>(dir_, line.kind, "Jane", line.fossil);
    }
    bool started() const { return door_->started(); }
    void type(const std::string& keys) { door_->send(keys); }
    // Reads until text has come after from, then until the door has sent nothing for 100 ms
    // (half a second at most: a pause's animation goes on).
    bool see(const std::string& text, std::size_t from = 0) {
        if (!door_->receive_until([&](const std::string& r) { return pump(r) && r.find(text, from) != std::string::npos; }))
            return false;
        for (int i = 0; i < 5; ++i) {
            const std::size_t before = door_->received().size();
            door_->receive_until([&](const std::string& r) { return !pump(r); }, std::chrono::milliseconds(100));
            if (door_->received().size() == before) break;
        }
        return true;
    }
    std::size_t received_size() const { return door_->received().size(); }
    const std::string& received() const { return door_->received(); }
    const test_support::CallerScreen& screen() const { return *screen_; }
    Kind kind() const { return kind_; }
    int exit_code() { return door_->wait_exit(); }

private:
    // Feeds what came since last time to the terminal and sends its answers; always true.
    bool pump(const std::string& received) {
        if (received.size() > fed_) {
            screen_->feed(std::string_view(received).substr(fed_));
            fed_ = received.size();
            const std::string answers = screen_->take_answers();
            if (kind_ != Kind::Silent && !answers.empty()) door_->send(answers);
        }
        return true;
    }

    door_test::DoorDirectory dir_;
    Kind kind_;
    std::unique_ptr<test_support::CallerScreen> screen_;
    std::unique_ptr<door_test::DoorOnALine> door_;
    std::size_t fed_ = 0;
};

// Rows 1-24, columns 1-80 of every caller's terminal read as the first one's, which shows
// `expected`; nothing is past column 80. A row of the first one's (a pause's animation) may be
// left out.
void expect_same_screens(const std::vector<std::unique_ptr<Caller>>& callers, const std::string& expected,
                         const char* moment, int skipped_row = 0) {
    SCOPED_TRACE(moment);
    const test_support::CallerScreen& reference = callers.front()->screen();
    EXPECT_TRUE(has(reference.text(), expected)) << reference.text();
    for (const auto& caller : callers) {
        const test_support::CallerScreen& screen = caller->screen();
        for (int r = 1; r <= COMPARED_ROWS; ++r) {
            if (r == skipped_row) continue;
            EXPECT_EQ(screen.cells(r, 1, DOOR_COLUMNS), reference.cells(r, 1, DOOR_COLUMNS))
                << name_of(caller->kind()) << ", row " << r << "\n" << screen.text();
            if (screen.cols() > DOOR_COLUMNS) {
                EXPECT_EQ(screen.cells(r, DOOR_COLUMNS + 1, screen.cols()), std::string(screen.cols() - DOOR_COLUMNS, ' '))
                    << name_of(caller->kind()) << ", row " << r;
            }
        }
    }
}

}  // namespace

class QuilloScreenWidthTest : public ::testing::TestWithParam<WidthCase> {};

// The same visit on each kind of terminal: a message with a line of exactly 80 columns and a
// pause, the main screen, the help, the screen after a save.
TEST_P(QuilloScreenWidthTest, EveryKindOfTerminalShowsTheSameScreens) {
    const std::string full_line = "Eighty" + std::string(DOOR_COLUMNS - 12, '.') + "ending";
    const std::string message = "Pat Poster\r\n" + full_line + "\r\n|PA\r\nAfter the pause\r\n/S\r\n";
    // One door at a time while the terminals are asked: each is answered as it asks.
    std::vector<std::unique_ptr<Caller>> callers;
    for (Kind k : KINDS) {
        callers.push_back(std::make_unique<Caller>(GetParam(), k, message));
        Caller& c = *callers.back();
        ASSERT_TRUE(c.started());
        ASSERT_TRUE(c.see("ending")) << name_of(k) << "\n" << c.screen().text();
    }
    const auto* at_once = dynamic_cast<const test_support::AtOnceTerminal*>(&callers.front()->screen());
    ASSERT_NE(at_once, nullptr);
    // The pause's animation is drawn on the cursor's row, and the door picks one at random.
    const int pause_row = at_once->cursor_row();
    expect_same_screens(callers, full_line, "a line of 80 columns and a pause", pause_row);

    const std::string question = "Would you like to post a message?";
    for (auto& c : callers) {
        c->type(" ");
        ASSERT_TRUE(c->see(question)) << name_of(c->kind()) << "\n" << c->screen().text();
    }
    expect_same_screens(callers, "After the pause", "main screen", pause_row);

    for (auto& c : callers) {
        c->type("Y");
        ASSERT_TRUE(c->see("Abort your message.")) << name_of(c->kind()) << "\n" << c->screen().text();
    }
    expect_same_screens(callers, "Abort your message.", "help screen");

    for (auto& c : callers) {
        const std::size_t before = c->received_size();
        c->type("A line that is long enough to show the rules and boxes around it\r/S\r");
        ASSERT_TRUE(c->see(question, before)) << name_of(c->kind()) << "\n" << c->screen().text();
    }
    expect_same_screens(callers, "A line that is long enough", "after the save");
    for (auto& c : callers) {
        c->type("N");
        EXPECT_EQ(c->exit_code(), 0) << name_of(c->kind());
    }
}

INSTANTIATE_TEST_SUITE_P(Lines, QuilloScreenWidthTest, ::testing::ValuesIn(WIDTH_CASES),
                         [](const ::testing::TestParamInfo<WidthCase>& test) { return std::string(test.param.name); });

namespace {

// The door's main screen as a caller's terminal got it, on a socket line with the options.
std::string main_screen_bytes(const std::string& options, bool ansi) {
    door_test::DoorDirectory dir;
    door_test::DoorOnALine door(dir, door_test::LineKind::Socket, "Jane", false, "door.log", options, ansi);
    if (!door.started() || !door.receive_text("post a message?")) return "";
    door.drain(std::chrono::milliseconds(300));
    door.send("N");
    door.wait_exit();
    return door.received();
}

}  // namespace

// A terminal that answers nothing gets the door's own bytes, as one whose rule the sysop set to
// at-once does, with only the question before them; a caller without ANSI is asked nothing.
TEST(QuilloCallerTerminal, WithNoAnswerTheBytesAreTheDoorsOwn) {
    const std::string silent = main_screen_bytes("", true);
    const std::string set = main_screen_bytes(",wrap=at-once", true);
    const std::string question(pc::host::TerminalProbe::SCREEN);
    ASSERT_EQ(silent.find(question), 0u) << silent;
    EXPECT_EQ(silent.substr(question.size()), set);
    EXPECT_EQ(set.find(question), std::string::npos);
    // The rule's last C4 goes straight on with the next text.
    EXPECT_FALSE(has(set, "\xC4\r\n")) << set;
    EXPECT_FALSE(has(set, "\xC4\x1b[0;1;37;40m\x1b[0;1;33;40m\r\n")) << set;

    const std::string plain = main_screen_bytes("", false);
    EXPECT_TRUE(has(plain, "Would you like to post a message?")) << plain;
    EXPECT_EQ(plain.find('\x1b'), std::string::npos) << plain;
}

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
