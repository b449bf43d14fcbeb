// The built door and a caller who never reads: a telnet caller who keeps asking for an option
// the door refuses (and one who types as well), and a caller who types at 115,200 bit/s, on
// the kit's own UART and through a FOSSIL. Each has a minute: the door keeps its memory small
// meanwhile and ends at the limit, with the exit handler's second, exit code 0, the message as
// it was and nothing left behind. On the real clock, a minute each; CTest runs them side by side.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>

#include <chrono>
#include <fstream>
#include <string>
#include <vector>

#include "tests/door/app/door_on_a_line.h"

using namespace door_test;

namespace {

// The door's peak resident memory, as the kernel counts it (VmHWM), in KiB; 0 when gone.
long peak_rss_kib(pid_t pid) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    for (std::string line; std::getline(status, line);)
        if (line.rfind("VmHWM:", 0) == 0) return std::stol(line.substr(6));
    return 0;
}

// Well above the 3 MiB a visit takes, far below what a buffer growing with the caller's bytes
// reaches in a second. A sanitizer's run time, and an emulator running the door for another
// processor (whose memory is what the process shows), keep much more of their own.
#if defined(__SANITIZE_ADDRESS__)
constexpr long PEAK_RSS_LIMIT_KIB = 64 * 1024;
#else
constexpr long PEAK_RSS_LIMIT_KIB = 6 * 1024;
#endif
constexpr long EMULATED_PEAK_RSS_LIMIT_KIB = 64 * 1024;

long peak_rss_limit_kib() {
    return test_support::build_emulator().empty() ? PEAK_RSS_LIMIT_KIB
                                                  : EMULATED_PEAK_RSS_LIMIT_KIB;
}

struct DeafCase {
    const char* name;
    bool telnet;
    bool negotiates;  // IAC DO 200, as fast as the line takes it
    bool types;       // Y, then lines of text at 115,200 bit/s
    bool fossil;
};

void PrintTo(const DeafCase& c, std::ostream* os) { *os << c.name; }

const DeafCase CASES[] = {
    {"TelnetNegotiator", true, true, false, false},
    {"TelnetNegotiatorWhoTypes", true, true, true, false},
    {"TypistOnTheUart", false, false, true, false},
    {"TypistThroughAFossil", false, false, true, true},
};

class DeafCaller : public ::testing::TestWithParam<DeafCase> {};

TEST_P(DeafCaller, EndsAtTheTimeLimitWithItsMemorySmall) {
    const DeafCase& c = GetParam();
    DoorDirectory dir;
    const std::string message = "Pat Poster\r\nThe old message\r\n/S\r\n";
    write_bytes(dir.path / "quillo.dat", message);
    // A minute for the visit, at 115,200 bit/s.
    std::string drop = door_sys("Jane");
    drop.replace(drop.find("\r\n38400\r\n"), 9, "\r\n115200\r\n");
    const std::size_t minutes = [&] {
        std::size_t at = 0;
        for (int line = 1; line < 19; ++line) at = drop.find("\r\n", at) + 2;
        return at;
    }();
    drop.replace(minutes, 2, "1\r\n");
    write_bytes(dir.path / "BBS" / "DOOR.SYS", drop);

    // The line is a socket pair with small buffers, so that the door's side fills within
    // seconds of output nobody reads.
    int ends[2];
    ASSERT_EQ(::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends), 0);
    const int small = 4096;
    for (int fd : ends) {
        ::setsockopt(fd, SOL_SOCKET, SO_SNDBUF, &small, sizeof small);
        ::setsockopt(fd, SOL_SOCKET, SO_RCVBUF, &small, sizeof small);
    }
    const int caller = ends[0];
    const std::string line = "fd:" + std::to_string(ends[1]) + (c.telnet ? ",telnet" : "");
    const std::string root = dir.path.string(), log = (dir.path / "door.log").string();
    const auto started = Clock::now();
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::fcntl(ends[1], F_SETFD, 0);
        int none = ::open("/dev/null", O_RDONLY);
        ::dup2(none, 0);
        int out = ::open(log.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0600);
        ::dup2(out, 1);
        ::dup2(out, 2);
        if (::chdir(root.c_str()) != 0) ::_exit(126);
        ::setenv("QUILLO_COM1", line.c_str(), 1);
        ::setenv("QUILLO_FOSSIL", c.fossil ? "1" : "0", 1);
        ::setenv("QUILLO_CONSOLE", "none", 1);
        ::setenv("QUILLO_DRIVE_C", root.c_str(), 1);
        ::setenv("TMP", "C:\\", 1);
        test_support::exec_program(QUILLO_PROGRAM, {"quillo.cfg"});
    }
    ASSERT_GT(pid, 0);
    ::close(ends[1]);

    const std::string asks = [] {
        std::string a;
        for (int i = 0; i < 1000; ++i) a += "\xFF\xFD\xC8";
        return a;
    }();
    const std::string text = "y" + [] {
        std::string t;
        for (int i = 0; i < 50000; ++i) t += "never read a word\r";
        return t;
    }();
    std::size_t typed = 0, due = 0;
    long peak = 0;
    int status = -1;
    const auto give_up = started + std::chrono::seconds(75);
    auto next_sample = started;
    while (Clock::now() < give_up) {
        if (::waitpid(pid, &status, WNOHANG) == pid) break;
        const auto now = Clock::now();
        if (now >= next_sample) {
            peak = std::max(peak, peak_rss_kib(pid));
            next_sample = now + milliseconds(100);
        }
        if (c.negotiates) ::send(caller, asks.data(), asks.size(), MSG_DONTWAIT | MSG_NOSIGNAL);
        if (c.types) {
            // 11,520 characters a second, ten bits each.
            const auto elapsed = std::chrono::duration_cast<milliseconds>(now - started).count();
            due =
                std::min<std::size_t>(static_cast<std::size_t>(elapsed) * 1152 / 100, text.size());
            if (due > typed) {
                const ssize_t n =
                    ::send(caller, text.data() + typed, due - typed, MSG_DONTWAIT | MSG_NOSIGNAL);
                if (n > 0) typed += static_cast<std::size_t>(n);
            }
        }
        pollfd p{caller, POLLOUT, 0};  // never POLLIN: this caller does not read
        ::poll(&p, 1, 10);
    }
    const auto took = Clock::now() - started;
    if (status == -1) {
        ::kill(pid, SIGKILL);
        ::waitpid(pid, nullptr, 0);
    }
    ::close(caller);

    ASSERT_TRUE(WIFEXITED(status))
        << "still running after 75 s; " << read_bytes(dir.path / "door.log");
    EXPECT_EQ(WEXITSTATUS(status), 0) << read_bytes(dir.path / "door.log");
    // The limit, found within the second at which a waiting door looks at the time, the second
    // of its message, the exit handler's second, and start-up.
    EXPECT_GE(took, std::chrono::seconds(60));
    EXPECT_LT(took, milliseconds(64500));
    EXPECT_GT(peak, 0);
    EXPECT_LT(peak, peak_rss_limit_kib()) << "KiB at the peak";
    // The door's output filled the line and held it, and the door then read the typist no
    // more: his own socket held him back.
    if (c.types) {
        EXPECT_LT(typed, due / 2) << "of " << due
                                  << " characters typed: nothing held the door's output";
    }
    EXPECT_EQ(read_bytes(dir.path / "quillo.dat"), message);
    EXPECT_EQ(dir.left_behind(), std::vector<std::string>{});
    RecordProperty("peak_rss_kib", static_cast<int>(peak));
    RecordProperty("ended_after_ms",
                   static_cast<int>(std::chrono::duration_cast<milliseconds>(took).count()));
}

INSTANTIATE_TEST_SUITE_P(Lines, DeafCaller, ::testing::ValuesIn(CASES),
                         [](const ::testing::TestParamInfo<DeafCase>& test) {
                             return std::string(test.param.name);
                         });

}  // namespace
