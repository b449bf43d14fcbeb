// What the board's signals do to a real run, and how a forked death-test child ends. Each
// case runs in a child process of its own, as a door run by a board would.
#include <csignal>
#include <ctime>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include "machine_fixture.h"

namespace {

// The program drives COM1 as a door for a remote caller does: DTR, RTS and OUT2 raised.
void drive_com1() { pc::outp(0x3FC, 0x0B); }

pc::host::Config real_run(int line_fd) {
    pc::host::Config c = pc::host::test_config("/tmp");
    c.host_process = true;
    c.console = pc::host::ConsoleKind::None;
    c.com[0].kind = pc::host::LineKind::Descriptor;
    c.com[0].descriptor = line_fd;
    return c;
}

int marker_fd = -1;
void exit_handler() {
    ssize_t n = write(marker_fd, "E", 1);
    (void)n;
}

template <typename Body>
int in_child(Body body) {
    pid_t pid = fork();
    if (pid == 0) {
        body();
        _exit(99);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : 200 + WTERMSIG(status);
}

}  // namespace

TEST(Signals, HangUpDropsTheCarrierOfHostLines) {
    int sv[2];
    ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, sv), 0);
    int status = in_child([&] {
        pc::host::power_on(real_run(sv[1]));
        drive_com1();
        bool before = pc::inp(0x3FE) & 0x80;
        raise(SIGHUP);
        bool after = pc::inp(0x3FE) & 0x80;
        _exit(before && !after ? 0 : 1);
    });
    EXPECT_EQ(status, 0);
    close(sv[0]);
    close(sv[1]);
}

// Both signals at once, or one after the other: each is seen at the next call, and dealing
// with the hang-up does not lose a terminate that came with it.
TEST(Signals, HangUpAndTerminateTogetherAreBothSeen) {
    for (bool together : {true, false}) {
        SCOPED_TRACE(together ? "together" : "one after the other");
        int sv[2];
        ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, sv), 0);
        int status = in_child([&] {
            pc::host::power_on(real_run(sv[1]));
            drive_com1();
            raise(SIGHUP);
            if (together) raise(SIGTERM);
            bool carrier = pc::inp(0x3FE) & 0x80;
            if (carrier) _exit(2);
            raise(SIGTERM);
            pc::inp(0x3FD);
            _exit(1);  // not reached
        });
        EXPECT_EQ(status, 128 + SIGTERM);
        close(sv[0]);
        close(sv[1]);
    }
}

TEST(Signals, TerminateEndsThroughTheExitListAtTheNextCall) {
    int sv[2], marker[2];
    ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, sv), 0);
    ASSERT_EQ(pipe(marker), 0);
    int status = in_child([&] {
        marker_fd = marker[1];
        pc::host::power_on(real_run(sv[1]));
        std::atexit(exit_handler);
        raise(SIGTERM);
        pc::inp(0x3FD);
        _exit(1);  // not reached
    });
    EXPECT_EQ(status, 128 + SIGTERM);
    char c = 0;
    close(marker[1]);
    EXPECT_EQ(read(marker[0], &c, 1), 1);
    EXPECT_EQ(c, 'E');
    close(marker[0]);
    close(sv[0]);
    close(sv[1]);
}

namespace {
// An exit handler that works the machine, as the door's does (its closing lines, its second of
// grace), while the board's SIGTERM arrives, and then notes that it got to its end.
void busy_exit_handler() {
    raise(SIGTERM);
    for (int i = 0; i < 100; ++i) pc::inp(0x3FD);
    ssize_t n = write(marker_fd, "E", 1);
    (void)n;
}
}  // namespace

// Once the program is ending, a SIGTERM has nothing left to end: the exit list runs to its end
// and the program leaves with the code it was ending with, instead of a second exit from
// inside an exit handler.
TEST(Signals, TerminateDuringTheExitListLetsItFinish) {
    int sv[2], marker[2];
    ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, sv), 0);
    ASSERT_EQ(pipe(marker), 0);
    int status = in_child([&] {
        marker_fd = marker[1];
        pc::host::power_on(real_run(sv[1]));
        std::atexit(busy_exit_handler);
        std::exit(5);
    });
    EXPECT_EQ(status, 5);
    char c = 0;
    close(marker[1]);
    EXPECT_EQ(read(marker[0], &c, 1), 1);
    EXPECT_EQ(c, 'E');
    close(marker[0]);
    close(sv[0]);
    close(sv[1]);
}

// A hang-up that no line the program drives would show it (a local visit: no line at all, or
// one the program never opened) ends the program through its exit list with code 0, as a
// visit ends whose caller has gone. A program that drives a line with a caller on it sees
// the carrier go and carries on to its own end.
TEST(Signals, HangUpThatNoDrivenLineShowsEndsTheProgramWithCode0) {
    enum class Line { None, NotDriven, Driven };
    for (Line kind : {Line::None, Line::NotDriven, Line::Driven}) {
        SCOPED_TRACE(static_cast<int>(kind));
        int sv[2], marker[2];
        ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, sv), 0);
        ASSERT_EQ(pipe(marker), 0);
        int status = in_child([&] {
            marker_fd = marker[1];
            pc::host::Config c = real_run(sv[1]);
            if (kind == Line::None) c.com[0].kind = pc::host::LineKind::None;
            pc::host::power_on(c);
            if (kind == Line::Driven) drive_com1();
            std::atexit(exit_handler);
            raise(SIGHUP);
            pc::inp(0x3FE);
            _exit(kind == Line::Driven && !(pc::inp(0x3FE) & 0x80) ? 3 : 1);
        });
        EXPECT_EQ(status, kind == Line::Driven ? 3 : 0);
        char c = 0;
        close(marker[1]);
        EXPECT_EQ(read(marker[0], &c, 1), kind == Line::Driven ? 0 : 1);
        close(marker[0]);
        close(sv[0]);
        close(sv[1]);
    }
}

// A wait that polls a status and sleeps until something could change it (the kit's transmit,
// held by the caller's XOFF, polls the modem status): the hang-up is such a change, so the
// program sees the carrier gone, and its next polls of the line, without sleeping first.
TEST(Signals, HangUpEndsAStatusPollsSleepAtOnce) {
    int sv[2], report[2];
    ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, sv), 0);
    ASSERT_EQ(pipe(report), 0);
    auto monotonic_ms = [] {
        timespec t{};
        clock_gettime(CLOCK_MONOTONIC, &t);
        return static_cast<int64_t>(t.tv_sec) * 1000 + t.tv_nsec / 1'000'000;
    };
    pid_t pid = fork();
    if (pid == 0) {
        pc::host::power_on(real_run(sv[1]));
        drive_com1();
        while (pc::inp(0x3FE) & 0x80) {
        }
        for (int i = 0; i < 100; ++i) pc::inp(0x3FD);
        int64_t seen = monotonic_ms();
        ssize_t n = write(report[1], &seen, sizeof seen);
        _exit(n == sizeof seen ? 0 : 1);
    }
    usleep(300'000);   // the child has long been asleep in its poll by now
    const int64_t sent = monotonic_ms();
    kill(pid, SIGHUP);
    int status = 0;
    waitpid(pid, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    int64_t seen = 0;
    ASSERT_EQ(read(report[0], &seen, sizeof seen), static_cast<ssize_t>(sizeof seen));
    // A sleep of the poll's own (up to a second) would come after the hang-up.
    EXPECT_LT(seen - sent, 500);
    close(report[0]);
    close(report[1]);
    close(sv[0]);
    close(sv[1]);
}

class DeathTest : public MachineTest {};

TEST_F(DeathTest, ConsoleOutputOfAForkedChildReachesStandardError) {
    EXPECT_EXIT(
        {
            pc::console_puts("\xFE ERROR: QUILLO.CFG not found!\a\a\n");
            std::exit(1);
        },
        ::testing::ExitedWithCode(1), "ERROR: QUILLO.CFG not found!");
}
