// The built door on each kind of caller's line the stand-in PC offers: a whole remote visit in
// which the caller posts a message. The sysop's console is a pseudo-terminal (the mirror of
// the caller's screen); the caller is a terminal model on the far end of the line, speaking
// telnet where the line does. At the end the caller's rows 1-23 are the sysop's.
#include <arpa/inet.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <libtelnet.h>
#include <netinet/in.h>
#include <poll.h>
#include <pty.h>
#include <sys/socket.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "tests/door/app/door_on_a_line.h"
#include "tests/support/pty_screen.h"
#include "tests/support/terminal_model.h"

namespace {

using door_test::Clock;
using door_test::door_sys;
using door_test::has;
using door_test::read_bytes;
using door_test::free_port;
using door_test::loopback;
using door_test::write_bytes;
using test_support::TerminalModel;

// Connects to the door's listening port once it is there.
int connect_when_listening(uint16_t port) {
    const auto end = Clock::now() + std::chrono::seconds(30);
    while (Clock::now() < end) {
        int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in a = loopback(port);
        if (::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0) return fd;
        ::close(fd);
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return -1;
}

// The caller: a terminal on the far end of the line, with a telnet client of its own where
// the line speaks telnet (it agrees to the door's echo and go-ahead suppression).
class Caller {
public:
    Caller(int fd, bool telnet, TerminalModel::Charset charset) : fd_(fd), screen_(25, 80, charset) {
        static const telnet_telopt_t options[] = {
            {TELNET_TELOPT_ECHO, TELNET_WONT, TELNET_DO},
            {TELNET_TELOPT_SGA, TELNET_WILL, TELNET_DO},
            {TELNET_TELOPT_BINARY, TELNET_WILL, TELNET_DO},
            {-1, 0, 0},
        };
        if (telnet) telnet_ = telnet_init(options, &Caller::on_event, 0, this);
    }
    ~Caller() {
        if (telnet_) telnet_free(telnet_);
        if (fd_ >= 0) ::close(fd_);
    }

    // Keys as typed; Enter is CR LF on telnet (as many clients send it), CR on a raw line.
    void type(const std::string& keys) {
        std::string bytes;
        for (char c : keys) bytes += c == '\r' && telnet_ ? std::string("\r\n") : std::string(1, c);
        put(bytes);
    }

    // Reads what the door sent, for up to wait_ms for the first byte; false once the line
    // is closed.
    bool pump(int wait_ms) {
        pollfd p{fd_, POLLIN, 0};
        if (::poll(&p, 1, wait_ms) <= 0) return true;
        char buffer[4096];
        ssize_t n = ::read(fd_, buffer, sizeof buffer);
        if (n <= 0) return false;
        if (telnet_) telnet_recv(telnet_, buffer, static_cast<std::size_t>(n));
        else data(buffer, static_cast<std::size_t>(n));
        put(screen_.take_answers());  // a cursor position report, as a terminal answers
        return true;
    }

    bool wait_until(const std::function<bool(const std::string&)>& done) {
        const auto end = Clock::now() + std::chrono::seconds(30);
        while (!done(screen_.text())) {
            if (Clock::now() >= end || !pump(50)) return done(screen_.text());
        }
        return true;
    }

    const TerminalModel& screen() const { return screen_; }
    const std::string& received() const { return received_; }

private:
    static void on_event(telnet_t*, telnet_event_t* event, void* self) {
        auto* caller = static_cast<Caller*>(self);
        if (event->type == TELNET_EV_DATA) caller->data(event->data.buffer, event->data.size);
        if (event->type == TELNET_EV_SEND) caller->write_all(event->data.buffer, event->data.size);
    }
    void data(const char* bytes, std::size_t size) {
        received_.append(bytes, size);
        screen_.feed(std::string_view(bytes, size));
    }
    void put(const std::string& bytes) {
        if (bytes.empty()) return;
        if (telnet_) telnet_send(telnet_, bytes.data(), bytes.size());
        else write_all(bytes.data(), bytes.size());
    }
    void write_all(const char* bytes, std::size_t size) {
        while (size > 0) {
            ssize_t n = ::write(fd_, bytes, size);
            if (n <= 0) return;
            bytes += n;
            size -= static_cast<std::size_t>(n);
        }
    }

    int fd_;
    telnet_t* telnet_ = nullptr;
    TerminalModel screen_;
    std::string received_;
};

enum class Kind { TcpListen, TcpConnect, SocketTelnet, Serial };

struct LineCase {
    const char* name;
    Kind kind;
    std::string options;  // appended to the setting
    bool telnet;          // what the line then speaks
    bool utf8;
};

// Shown in test listings and failure messages instead of the bytes of the case.
void PrintTo(const LineCase& c, std::ostream* os) { *os << c.name; }

const LineCase LINE_CASES[] = {
    {"TcpListen", Kind::TcpListen, "", true, false},
    {"TcpListenUtf8", Kind::TcpListen, ",utf8", true, true},
    {"TcpConnect", Kind::TcpConnect, "", true, false},
    {"TcpConnectRawUtf8", Kind::TcpConnect, ",raw,utf8", false, true},
    {"SocketTelnet", Kind::SocketTelnet, ",telnet", true, false},
    {"Serial", Kind::Serial, "", false, false},
    {"SerialUtf8", Kind::Serial, ",utf8", false, true},
};

}  // namespace

class QuilloLineKindTest : public ::testing::TestWithParam<LineCase> {
protected:
    // The door directory's closing banner is off (line 6), so the caller's No ends the visit.
    void SetUp() override { write_bytes(dir / "BBS" / "DOOR.SYS", door_sys("Jane")); }
    void TearDown() override {
        sysop.reset();
        caller.reset();
        for (int fd : {listener, door_end, serial_watch})
            if (fd >= 0) ::close(fd);
    }

    // Starts the door on the line the case names, and connects the caller to it.
    void start(const LineCase& c) {
        std::string setting;
        int caller_fd = -1;
        uint16_t port = 0;
        switch (c.kind) {
        case Kind::TcpListen:
            port = free_port();
            setting = "tcp-listen:" + std::to_string(port);
            break;
        case Kind::TcpConnect: {
            listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
            sockaddr_in a = loopback(0);
            ASSERT_EQ(::bind(listener, reinterpret_cast<sockaddr*>(&a), sizeof a), 0);
            ASSERT_EQ(::listen(listener, 1), 0);
            socklen_t size = sizeof a;
            ::getsockname(listener, reinterpret_cast<sockaddr*>(&a), &size);
            setting = "tcp-connect:127.0.0.1:" + std::to_string(ntohs(a.sin_port));
            break;
        }
        case Kind::SocketTelnet: {
            int ends[2];
            ASSERT_EQ(::socketpair(AF_UNIX, SOCK_STREAM, 0, ends), 0);
            caller_fd = ends[0];
            ::fcntl(caller_fd, F_SETFD, FD_CLOEXEC);
            door_end = ends[1];  // inherited by the door, as from a board
            setting = "fd:" + std::to_string(door_end);
            break;
        }
        case Kind::Serial: {
            int slave = -1;
            ASSERT_EQ(::openpty(&caller_fd, &slave, nullptr, nullptr, nullptr), 0);
            ::fcntl(caller_fd, F_SETFD, FD_CLOEXEC);
            ::fcntl(slave, F_SETFD, FD_CLOEXEC);
            device = ::ttyname(slave);
            serial_watch = slave;  // kept open so the test can read the device's settings
            setting = "serial:" + device;
            break;
        }
        }
        setting += c.options;
        sysop = std::make_unique<test_support::PtyScreen>(test_support::PtyOptions{
            .program = QUILLO_PROGRAM,
            .args = {"quillo.cfg"},
            .env = {{"QUILLO_COM1", setting}, {"QUILLO_DRIVE_C", dir.string()}, {"TMP", "C:\\"}},
            .cwd = dir.string(),
        });
        ASSERT_TRUE(sysop->started()) << sysop->error();
        if (door_end >= 0) {
            ::close(door_end);
            door_end = -1;
        }
        if (c.kind == Kind::TcpListen) caller_fd = connect_when_listening(port);
        if (c.kind == Kind::TcpConnect) {
            pollfd p{listener, POLLIN, 0};
            ASSERT_EQ(::poll(&p, 1, 30000), 1) << "the door did not connect";
            caller_fd = ::accept4(listener, nullptr, nullptr, SOCK_CLOEXEC);
        }
        ASSERT_GE(caller_fd, 0) << setting;
        caller = std::make_unique<Caller>(caller_fd, c.telnet,
                                          c.utf8 ? TerminalModel::Charset::Utf8 : TerminalModel::Charset::Cp437);
    }

    // Pumps both screens until the caller's rows 1-23 are the sysop's, or the time is up.
    bool screens_agree() {
        const auto end = Clock::now() + std::chrono::seconds(30);
        for (;;) {
            bool same = true;
            for (int r = 1; r <= 23 && same; ++r) same = caller->screen().row(r) == sysop->row(r);
            if (same) return true;
            if (Clock::now() >= end) return false;
            caller->pump(20);
            sysop->pump(std::chrono::milliseconds(20));
        }
    }

    door_test::DoorDirectory door;
    const std::filesystem::path dir = door.path;
    std::unique_ptr<test_support::PtyScreen> sysop;
    std::unique_ptr<Caller> caller;
    int listener = -1, door_end = -1, serial_watch = -1;
    std::string device;
};

TEST_P(QuilloLineKindTest, CallerPostsAMessageAndSeesWhatTheSysopSees) {
    const LineCase& c = GetParam();
    start(c);
    if (HasFatalFailure()) return;
    auto main_screen = [](const std::string& text) {
        return has(text, "Would you like to post a message?") && has(text, "There is no current message!");
    };
    ASSERT_TRUE(caller->wait_until(main_screen)) << caller->screen().text() << sysop->text();

    if (c.kind == Kind::Serial) {
        termios t{};
        ASSERT_EQ(::tcgetattr(serial_watch, &t), 0);
        EXPECT_EQ(cfgetospeed(&t), B38400);  // the kit set the UART to the caller's speed
        EXPECT_EQ(t.c_lflag & (ECHO | ICANON), 0u);
    }

    caller->type("Y");
    ASSERT_TRUE(caller->wait_until([](const std::string& t) { return has(t, "Abort your message."); }))
        << caller->screen().text();
    caller->type("Hello over the line\r");
    caller->type("/S\r");
    auto saved = [](const std::string& text) {
        return has(text, "Written by: Jane") && has(text, "Would you like to post a message?") &&
               !has(text, "Abort your message.");
    };
    ASSERT_TRUE(caller->wait_until(saved)) << caller->screen().text();
    ASSERT_TRUE(sysop->wait_until([&] { return saved(sysop->text()); })) << sysop->text();
    EXPECT_TRUE(screens_agree()) << "caller:\n" << caller->screen().text() << "sysop:\n" << sysop->text();
    // Nothing of the telnet negotiation shows: the caller's data holds no IAC.
    if (c.telnet) {
        EXPECT_FALSE(has(caller->received(), "\xFF")) << c.name;
    }

    caller->type("N");
    EXPECT_EQ(sysop->wait_exit(), 0) << sysop->text();
    EXPECT_EQ(read_bytes(dir / "quillo.dat"), "Jane\r\nHello over the line\r\n/S\r\n");
}

INSTANTIATE_TEST_SUITE_P(Lines, QuilloLineKindTest, ::testing::ValuesIn(LINE_CASES),
                         [](const ::testing::TestParamInfo<LineCase>& test) { return std::string(test.param.name); });

// A sysop trying the door from a real telnet client, without a board: the client negotiates
// what it likes, sends Enter as its own line end, and none of that reaches the door as keys.
TEST_F(QuilloLineKindTest, RealTelnetClientOnAListeningPort) {
    const char* client = "/usr/bin/telnet";
    ASSERT_EQ(::access(client, X_OK), 0) << "no telnet client: tools/install-deps installs inetutils-telnet";
    const uint16_t port = free_port();
    sysop = std::make_unique<test_support::PtyScreen>(test_support::PtyOptions{
        .program = QUILLO_PROGRAM,
        .args = {"quillo.cfg"},
        .env = {{"QUILLO_COM1", "tcp-listen:" + std::to_string(port)},
                {"QUILLO_DRIVE_C", dir.string()},
                {"TMP", "C:\\"}},
        .cwd = dir.string(),
    });
    ASSERT_TRUE(sysop->started()) << sysop->error();
    ASSERT_TRUE(sysop->wait_for_text("waiting for a caller on 127.0.0.1:" + std::to_string(port))) << sysop->text();

    test_support::PtyScreen telnet({.program = client, .args = {"127.0.0.1", std::to_string(port)}, .env = {}, .cwd = ""});
    ASSERT_TRUE(telnet.started()) << telnet.error();
    ASSERT_TRUE(telnet.wait_for_text("Would you like to post a message?")) << telnet.text();
    telnet.send("Y");
    ASSERT_TRUE(telnet.wait_for_text("Abort your message.")) << telnet.text();
    telnet.send("Hi from telnet\r");
    telnet.send("/S\r");
    ASSERT_TRUE(sysop->wait_until([&] {
        const std::string text = sysop->text();
        return has(text, "Written by: Jane") && has(text, "Would you like to post a message?") &&
               !has(text, "Abort your message.");
    })) << sysop->text();
    telnet.send("\r");  // Enter at the question: its default, No, ends the visit
    EXPECT_EQ(sysop->wait_exit(), 0) << sysop->text();
    EXPECT_EQ(read_bytes(dir / "quillo.dat"), "Jane\r\nHi from telnet\r\n/S\r\n");
    EXPECT_TRUE(telnet.wait_for_text("Connection closed by foreign host.")) << telnet.text();
}
