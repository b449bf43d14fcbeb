// The line asks the caller's terminal what its screen is just before the door's first escape
// sequence, and goes by the answer: on a socket whose far end is a terminal model that answers
// as that terminal would (from a thread of its own, as a caller's terminal does), or never.
#include <gtest/gtest.h>

#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <string>
#include <thread>

#include "pc/host/lines/host_line.h"
#include "pc/host/posix_lines/fd_host_line.h"
#include "tests/support/terminal_model.h"

namespace {

using pc::host::FdHostLine;
using pc::host::TerminalProbe;
using pc::host::WrapRule;
using test_support::AtOnceTerminal;
using test_support::CallerScreen;
using test_support::TerminalModel;

const std::string ROW(80, '=');

// The far end of the line: reads what comes, feeds it to its terminal and sends the answers
// (after `before`, a caller's keys typed ahead), until stopped.
class FarEnd {
public:
    FarEnd(int fd, std::unique_ptr<CallerScreen> terminal, bool answers, std::string before = "")
        : fd_(fd), terminal_(std::move(terminal)), answers_(answers), before_(std::move(before)) {
        thread_ = std::thread([this] { run(); });
    }
    ~FarEnd() { stop(); }
    // Everything the far end got, once the line has had time to send it.
    std::string stop() {
        if (thread_.joinable()) {
            stopping_ = true;
            thread_.join();
        }
        return received_;
    }
    void send(const std::string& bytes) const { ASSERT_EQ(::send(fd_, bytes.data(), bytes.size(), MSG_NOSIGNAL), static_cast<ssize_t>(bytes.size())); }

private:
    void run() {
        bool typed = false;
        for (int quiet = 0; !stopping_ || quiet < 5;) {
            pollfd p{fd_, POLLIN, 0};
            if (::poll(&p, 1, 10) <= 0) {
                ++quiet;
                continue;
            }
            quiet = 0;
            char buffer[4096];
            const ssize_t n = ::recv(fd_, buffer, sizeof buffer, 0);
            if (n <= 0) return;
            received_.append(buffer, static_cast<std::size_t>(n));
            terminal_->feed(std::string_view(buffer, static_cast<std::size_t>(n)));
            const std::string answers = terminal_->take_answers();
            if (!answers_ || answers.empty()) continue;
            if (!typed) send(before_);
            typed = true;
            send(answers);
        }
    }

    int fd_;
    std::unique_ptr<CallerScreen> terminal_;
    bool answers_;
    std::string before_;
    std::string received_;
    std::atomic<bool> stopping_{false};
    std::thread thread_;
};

struct Pair {
    Pair() { ::socketpair(AF_UNIX, SOCK_STREAM, 0, fds); }
    ~Pair() { ::close(fds[0]); }
    int fds[2] = {-1, -1};
};

void transmit(FdHostLine& line, const std::string& door) {
    for (char c : door) line.transmit(static_cast<uint8_t>(c));
    line.drain(1000);
}

std::unique_ptr<CallerScreen> libvterm(int cols, bool auto_wrap) {
    auto t = std::make_unique<TerminalModel>(25, cols, TerminalModel::Charset::Cp437);
    t->set_auto_wrap(auto_wrap);
    return t;
}

}  // namespace

TEST(ScreenAsked, EachTerminalGetsWhatItNeedsAfterTheQuestion) {
    const std::string door = "Hello\r\n\x1b[0;1;37;40m" + ROW + "\x1b[0;1;33;40mA";
    const struct {
        const char* name;
        std::unique_ptr<CallerScreen> (*make)();
        bool answers;
        int width;
        WrapRule wrap;
        bool wrapping;
    } cases[] = {
        {"wraps at once", [] { return std::unique_ptr<CallerScreen>(new AtOnceTerminal(25)); }, true, 80, WrapRule::AtOnce, false},
        {"wrap waits", [] { return libvterm(80, true); }, true, 80, WrapRule::Deferred, true},
        {"132 columns", [] { return libvterm(132, true); }, true, 132, WrapRule::Deferred, true},
        {"no auto-wrap", [] { return libvterm(80, false); }, true, 80, WrapRule::None, true},
        {"answers nothing", [] { return libvterm(132, true); }, false, 0, WrapRule::Unknown, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Pair pair;
        FdHostLine line(pair.fds[1], pair.fds[1], false);
        line.set_screen(WrapRule::Unknown, 0, true);
        FarEnd far_end(pair.fds[0], c.make(), c.answers);
        transmit(line, door);
        const std::string got = far_end.stop();
        EXPECT_EQ(line.screen_width(), c.width);
        EXPECT_EQ(line.wrap_rule(), c.wrap);
        EXPECT_EQ(line.wrapping(), c.wrapping);
        // The text before the first escape sequence, the question, the cursor put back where it
        // was (row 2, column 1 after Hello), then the rest.
        const std::string question(TerminalProbe::SCREEN);
        const std::string back = c.answers ? "\x1b[2;1H" : "";
        const std::string rest = door.substr(7);
        const std::string wrapped = "\x1b[0;1;37;40m" + ROW + "\r\n\x1b[0;1;33;40mA";
        EXPECT_EQ(got, "Hello\r\n" + question + back + (c.wrapping ? wrapped : rest));
    }
}

// A caller without ANSI gets no escape sequence from the door, and so no question either.
TEST(ScreenAsked, NoEscapeSequenceNoQuestion) {
    Pair pair;
    FdHostLine line(pair.fds[1], pair.fds[1], false);
    line.set_screen(WrapRule::Unknown, 0, true);
    FarEnd far_end(pair.fds[0], libvterm(80, true), true);
    transmit(line, ROW + "A\x0c" + ROW + "\r\n");
    EXPECT_EQ(far_end.stop(), ROW + "A\x0c" + ROW + "\r\n");
}

// Keys the caller typed while the terminal was asked reach the door in order, the answers
// never.
TEST(ScreenAsked, KeysTypedMeanwhileAreKept) {
    Pair pair;
    FdHostLine line(pair.fds[1], pair.fds[1], false);
    line.set_screen(WrapRule::Unknown, 0, true);
    FarEnd far_end(pair.fds[0], libvterm(80, true), true, "Yes\x1b[A");
    transmit(line, "\x1b[2J");
    far_end.stop();
    line.service();
    std::string keys;
    for (int c; (c = line.take()) >= 0;) keys.push_back(static_cast<char>(c));
    EXPECT_EQ(keys, "Yes\x1b[A");
    EXPECT_EQ(line.wrap_rule(), WrapRule::Deferred);
}

// A telnet client's window size is followed as it changes; a width the sysop set wins.
TEST(ScreenAsked, TheTelnetWindowWidthIsFollowed) {
    for (const int set_width : {0, 80}) {
        SCOPED_TRACE(set_width ? "width set to 80" : "no width set");
        Pair pair;
        FdHostLine line(pair.fds[1], pair.fds[1], false);
        line.set_translation(true, false);
        line.set_screen(WrapRule::AtOnce, set_width, false);
        const auto naws = [&](int width) {
            const std::string size = std::string("\xFF\xFA\x1F", 3) + static_cast<char>(width >> 8) +
                                     static_cast<char>(width & 0xFF) + std::string("\x00\x19\xFF\xF0", 4);
            ASSERT_EQ(::send(pair.fds[0], size.data(), size.size(), 0), static_cast<ssize_t>(size.size()));
            for (int i = 0; i < 100 && !line.service(); ++i) ::usleep(1000);
        };
        EXPECT_FALSE(line.wrapping());
        naws(132);
        EXPECT_EQ(line.wrapping(), set_width == 0);
        naws(80);
        EXPECT_FALSE(line.wrapping());
    }
}
