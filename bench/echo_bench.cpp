// The built door's key echo in message entry, beside a plain cat's.
#include "bench/machine_bench.h"

namespace bench {

namespace {

// Key to echo in message entry: the caller types a letter and the door's echo comes back; a
// Backspace takes it away again. The same round trip through a plain cat is the floor.
std::vector<double> echo_times(int fd, int keys, bool erase) {
    std::vector<double> ms;
    char buffer[256];
    for (int i = 0; i < keys; ++i) {
        uint64_t t0 = now_ns();
        if (::send(fd, "a", 1, MSG_NOSIGNAL) != 1) break;
        bool seen = false;
        while (!seen) {
            pollfd p{fd, POLLIN, 0};
            if (::poll(&p, 1, 2000) <= 0) return ms;
            ssize_t n = ::recv(fd, buffer, sizeof buffer, MSG_DONTWAIT);
            if (n <= 0) return ms;
            seen = std::memchr(buffer, 'a', static_cast<std::size_t>(n)) != nullptr;
        }
        ms.push_back(static_cast<double>(now_ns() - t0) / 1e6);
        if (erase) {
            ::send(fd, "\b", 1, MSG_NOSIGNAL);
            uint64_t until = now_ns() + 3'000'000;
            std::string got;
            while (got.find("\b \b") == std::string::npos && now_ns() < until) {
                pollfd p{fd, POLLIN, 0};
                if (::poll(&p, 1, 3) <= 0) continue;
                ssize_t n = ::recv(fd, buffer, sizeof buffer, MSG_DONTWAIT);
                if (n <= 0) break;
                got.append(buffer, static_cast<std::size_t>(n));
            }
        }
        ::usleep(static_cast<useconds_t>(200 + (i * 7919) % 1800));  // a typist, not a flood
    }
    return ms;
}

}  // namespace

void key_echo(int keys) {
    std::printf("Key to echo on a socket line, %d keys (goal median < 0.3 ms, 99%% < 1 ms):\n", keys);
    int ends[2];
    ::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends);
    pid_t cat = ::fork();
    if (cat == 0) {
        ::dup2(ends[1], 0);
        ::dup2(ends[1], 1);
        ::execlp("cat", "cat", static_cast<char*>(nullptr));
        ::_exit(127);
    }
    ::close(ends[1]);
    Stats floor = stats(echo_times(ends[0], keys, false));
    ::close(ends[0]);
    ::waitpid(cat, nullptr, 0);
    std::printf("  %-44s median %.3f ms, 99%% %.3f ms\n", "plain cat (the floor)", floor.median, floor.p99);
    // The kit's UART driver sets the FIFO to interrupt at 14 bytes: one key reaches its ring
    // only by the chip's character time-out, four character times after it came.
    const double time_out_ms = 4 * 10 / 115.2;
    for (bool fossil : {false, true}) {
        Door door(fossil, false);
        if (!door.pump(20000, QUESTION)) continue;
        door.send("y");
        if (!door.pump(10000, ENTRY)) continue;
        Stats s = stats(echo_times(door.caller(), keys, true));
        std::printf("  %-44s median %.3f ms, 99%% %.3f ms   (%.1fx / %.1fx cat)\n",
                    fossil ? "quillo through the FOSSIL" : "quillo through its own UART driver", s.median,
                    s.p99, s.median / floor.median, s.p99 / floor.p99);
        if (!fossil)
            std::printf("  %-44s median %.3f ms: quillo %.1fx, %+.3f ms\n",
                        "  its floor: cat and the chip's time-out", floor.median + time_out_ms,
                        s.median / (floor.median + time_out_ms), s.median - floor.median - time_out_ms);
    }
    std::printf("  (the UART's FIFO interrupts at 14 bytes: one key comes by its character time-out,\n"
                "   four character times = %.3f ms at 115,200 bit/s, as on the chip)\n",
                time_out_ms);
}

}  // namespace bench
