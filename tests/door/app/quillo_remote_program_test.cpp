// The built door with a remote caller, as a board on Linux runs it: DOOR.SYS names COM1, COM1
// is a socket the board hands down, and nobody sits at the sysop's console. The test is both
// the board (it keeps its own copy of the door's end) and the caller (the other end).
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "tests/door/app/door_on_a_line.h"
#include "tests/support/built_program.h"

using door_test::Clock;
using door_test::door_sys;
using door_test::has;
using door_test::read_bytes;
using door_test::write_bytes;

class QuilloRemoteTest : public ::testing::TestWithParam<bool> {
protected:
    // The door directory's closing banner is off (line 6), so the caller's No ends the visit.
    void SetUp() override { write_bytes(dir / "BBS" / "DOOR.SYS", door_sys("Jane")); }
    void TearDown() override {
        if (pid > 0 && exit_status < 0) {
            ::kill(pid, SIGKILL);
            ::waitpid(pid, nullptr, 0);
        }
        if (caller >= 0) ::close(caller);
        if (board >= 0) ::close(board);
    }

    // Starts the door with COM1 on one end of a socket pair; the test keeps both ends.
    void start(bool fossil) {
        int ends[2];
        ASSERT_EQ(::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends), 0);
        caller = ends[0];
        board = ends[1];
        const std::string line = "fd:" + std::to_string(board);
        const std::string log = (dir / "door.log").string();
        pid = ::fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            ::fcntl(board, F_SETFD, 0);   // the door inherits this end, as from a board
            int out = ::open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
            ::dup2(out, 1);
            ::dup2(out, 2);
            int none = ::open("/dev/null", O_RDONLY);
            ::dup2(none, 0);
            if (::chdir(dir.c_str()) != 0) ::_exit(126);
            ::setenv("QUILLO_COM1", line.c_str(), 1);
            ::setenv("QUILLO_FOSSIL", fossil ? "1" : "0", 1);
            ::setenv("QUILLO_CONSOLE", "none", 1);
            ::setenv("QUILLO_DRIVE_C", dir.c_str(), 1);
            ::setenv("TMP", "C:\\", 1);
            test_support::exec_program(QUILLO_PROGRAM, {"quillo.cfg"});
        }
    }

    // Reads what the door sent until `done` holds for all of it, or the timeout passes.
    template <typename Done>
    bool receive_until(Done done, std::chrono::milliseconds timeout = std::chrono::seconds(30)) {
        const auto end = Clock::now() + timeout;
        while (!done(received)) {
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - Clock::now());
            if (left.count() <= 0) return false;
            pollfd p{caller, POLLIN, 0};
            if (::poll(&p, 1, static_cast<int>(left.count())) <= 0) continue;
            char buffer[4096];
            const ssize_t n = ::recv(caller, buffer, sizeof buffer, MSG_DONTWAIT);
            if (n <= 0) return done(received);
            received.append(buffer, static_cast<std::size_t>(n));
        }
        return true;
    }

    // The door's exit status, or -1 when it is still running after the timeout.
    int wait_exit(std::chrono::milliseconds timeout = std::chrono::seconds(30)) {
        const auto end = Clock::now() + timeout;
        while (Clock::now() < end) {
            int status = 0;
            if (::waitpid(pid, &status, WNOHANG) == pid) {
                exit_status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
                return exit_status;
            }
            ::usleep(10000);
        }
        return -1;
    }

    std::string log() const { return read_bytes(dir / "door.log"); }

    door_test::DoorDirectory door;
    const std::filesystem::path dir = door.path;
    int caller = -1;
    int board = -1;
    pid_t pid = -1;
    int exit_status = -1;
    std::string received;
};

TEST_P(QuilloRemoteTest, CallerSeesTheMainScreenAnswersNoAndTheBoardKeepsTheLine) {
    start(GetParam());
    ASSERT_TRUE(receive_until([](const std::string& r) {
        return has(r, "There is no current message!") && has(r, "Would you like to post a message?");
    })) << received << log();
    EXPECT_TRUE(has(received, "\x1b[2J")) << received;
    EXPECT_TRUE(has(received, "Quillo 1.0"));
    EXPECT_TRUE(has(received, "\x1b[0;1;37;46m"));   // the title bar, bright white on cyan

    ASSERT_EQ(::send(caller, "n", 1, MSG_NOSIGNAL), 1);
    const std::string closing = "\x1b[0;1;36;40m\n\r" + std::string(62, ' ') + "\n\r" +
                                std::string(47, ' ') + "\n\r\n\r\x1b[0;37;40m";
    EXPECT_TRUE(receive_until([&](const std::string& r) { return has(r, closing); })) << received;
    EXPECT_EQ(wait_exit(), 0) << log();
    receive_until([](const std::string&) { return false; }, std::chrono::milliseconds(100));
    EXPECT_TRUE(received.ends_with("No\n\r" + closing)) << received;

    // The door left DTR up: the caller is still connected to the board's end of the line.
    ASSERT_EQ(::send(board, "board", 5, MSG_NOSIGNAL), 5) << "the door hung the line up";
    received.clear();
    EXPECT_TRUE(receive_until([](const std::string& r) { return r == "board"; })) << received;
}

TEST_P(QuilloRemoteTest, CallerWhoHangsUpEndsTheVisit) {
    start(GetParam());
    ASSERT_TRUE(receive_until([](const std::string& r) {
        return has(r, "Would you like to post a message?");
    })) << received << log();
    ::close(caller);
    caller = -1;
    const auto hung_up = Clock::now();
    EXPECT_EQ(wait_exit(), 0) << log();
    // The exit handler's second of grace, and no more than a few polls besides.
    EXPECT_LT(Clock::now() - hung_up, std::chrono::seconds(5));
}

INSTANTIATE_TEST_SUITE_P(Backends, QuilloRemoteTest, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& test) {
                             return test.param ? std::string("Fossil") : std::string("Uart");
                         });
