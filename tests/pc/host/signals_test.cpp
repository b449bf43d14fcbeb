// What the board's signals do to a real run, and how a forked death-test child ends. Each
// case runs in a child process of its own, as a door run by a board would.
#include <csignal>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include "machine_fixture.h"

namespace {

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

class DeathTest : public MachineTest {};

TEST_F(DeathTest, ConsoleOutputOfAForkedChildReachesStandardError) {
    EXPECT_EXIT(
        {
            pc::console_puts("\xFE ERROR: QUILLO.CFG not found!\a\a\n");
            std::exit(1);
        },
        ::testing::ExitedWithCode(1), "ERROR: QUILLO.CFG not found!");
}
