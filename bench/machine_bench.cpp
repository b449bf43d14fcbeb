// Speed figures of the stand-in PC: what a waiting program costs, how soon it sees input, and
// what one machine call costs. Prints the figures; run it on an idle machine.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include "bench/line_kinds_bench.h"
#include "pc/host/machine.h"
#include "pc/pc.h"

namespace {

using pc::host::Config;

uint64_t now_ns() {
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<uint64_t>(ts.tv_sec) * 1'000'000'000 + static_cast<uint64_t>(ts.tv_nsec);
}

double cpu_seconds() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    auto seconds = [](const timeval& t) { return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_usec) / 1e6; };
    return seconds(u.ru_utime) + seconds(u.ru_stime);
}

Config base_config() {
    Config c = pc::host::test_config("/tmp");
    c.clock = pc::host::ClockKind::Real;
    return c;
}

void release() {
    pc::Regs r;
    r.ax = 0x1680;
    pc::int86(0x2F, r);
}

bool key_waiting() {
    pc::Regs r;
    r.ax = 0x0100;
    pc::int86(0x16, r);
    return !r.zero();
}

uint16_t read_counter() {
    pc::disable();
    pc::outp(0x43, 0x00);
    uint16_t low = pc::inp(0x40);
    uint16_t high = pc::inp(0x40);
    pc::enable();
    return static_cast<uint16_t>(~(low | (high << 8)));
}

void idle_cost() {
    pc::host::power_on(base_config());
    double cpu0 = cpu_seconds();
    uint64_t t0 = now_ns();
    long passes = 0;
    while (now_ns() - t0 < 3'000'000'000ULL) {
        key_waiting();
        release();
        ++passes;
    }
    double wall = static_cast<double>(now_ns() - t0) / 1e9, cpu = cpu_seconds() - cpu0;
    std::printf("idle loop (keyboard status + INT 2Fh/1680h): %.2f%% of one core (%ld passes in %.1f s)\n",
                100 * cpu / wall, passes, wall);

    // The kit's one-second delay busy-waits on counter 0 without releasing.
    cpu0 = cpu_seconds();
    t0 = now_ns();
    uint32_t last = read_counter(), target = last + 1000u * 2386u;
    for (;;) {
        uint32_t now = read_counter();
        if (target < 65536 && now >= target) break;
        if (now < last) {
            if (target < 65536) break;
            target -= 65536;
        }
        last = now;
    }
    wall = static_cast<double>(now_ns() - t0) / 1e9;
    cpu = cpu_seconds() - cpu0;
    std::printf("1000 ms delay on counter 0: lasted %.1f ms, %.2f%% of one core\n", wall * 1000,
                100 * cpu / wall);
    pc::host::power_off();
}

// A transmit that the caller holds with XOFF polls only the modem status until XON comes.
void held_transmit_cost() {
    int sv[2];
    socketpair(AF_UNIX, SOCK_STREAM, 0, sv);
    Config c = base_config();
    c.com[0].kind = pc::host::LineKind::Descriptor;
    c.com[0].descriptor = sv[1];
    pc::host::power_on(c);
    uint64_t t0 = now_ns();
    pid_t child = fork();
    if (child == 0) {
        usleep(2'000'000);
        ssize_t n = write(sv[0], "\x11", 1);
        (void)n;
        _exit(0);
    }
    pc::outp(0x3FC, 0x0B);
    double cpu0 = cpu_seconds();
    while (pc::inp(0x3FE) & 0x80) {
        if (pc::inp(0x3FD) & 0x01) break;  // XON came: the wait is over
    }
    double wall = static_cast<double>(now_ns() - t0) / 1e9, cpu = cpu_seconds() - cpu0;
    std::printf("transmit held 2 s (line and modem status polled): ended after %.1f ms, %.2f%% of one core\n",
                wall * 1000, 100 * cpu / wall);
    waitpid(child, nullptr, 0);
    pc::host::power_off();
    close(sv[0]);
}

void call_cost() {
    for (auto kind : {pc::host::ClockKind::Real, pc::host::ClockKind::Virtual}) {
        Config c = base_config();
        c.clock = kind;
        c.com[0].kind = pc::host::LineKind::Memory;
        pc::host::power_on(c);
        const long n = 10'000'000;
        volatile uint8_t sink = 0;
        uint64_t t0 = now_ns();
        for (long i = 0; i < n; ++i) sink = sink + pc::inp(0x3FF);
        double ns = static_cast<double>(now_ns() - t0) / n;
        std::printf("machine call (UART scratch register read), %s clock: %.3f us\n",
                    kind == pc::host::ClockKind::Real ? "real" : "virtual", ns / 1000);
        pc::host::power_off();
    }
}

struct Latency {
    std::vector<double> ms;
    void print(const char* what) {
        std::sort(ms.begin(), ms.end());
        double sum = 0;
        for (double v : ms) sum += v;
        std::printf("%s seen while waiting: mean %.3f ms, 99%% %.3f ms, max %.3f ms (%zu samples)\n", what,
                    sum / static_cast<double>(ms.size()), ms[ms.size() * 99 / 100], ms.back(), ms.size());
    }
};

void line_latency() {
    int sv[2];
    socketpair(AF_UNIX, SOCK_STREAM, 0, sv);
    const int samples = 200;
    pid_t child = fork();
    if (child == 0) {
        close(sv[1]);
        for (int i = 0; i < samples; ++i) {
            usleep(3000 + (i * 7919) % 9000);
            uint64_t stamp = now_ns();
            ssize_t n = write(sv[0], &stamp, sizeof stamp);
            (void)n;
        }
        sleep(1);
        _exit(0);
    }
    close(sv[0]);
    Config c = base_config();
    c.com[0].kind = pc::host::LineKind::Descriptor;
    c.com[0].descriptor = sv[1];
    pc::host::power_on(c);
    pc::outp(0x3FC, 0x0B);
    Latency lat;
    uint8_t bytes[8];
    int have = 0;
    while (static_cast<int>(lat.ms.size()) < samples) {
        if (pc::inp(0x3FD) & 0x01) {
            bytes[have++] = pc::inp(0x3F8);
            if (have == 8) {
                uint64_t stamp;
                std::memcpy(&stamp, bytes, 8);
                lat.ms.push_back(static_cast<double>(now_ns() - stamp) / 1e6);
                have = 0;
            }
            continue;
        }
        if (have == 0) release();
    }
    pc::host::power_off();
    waitpid(child, nullptr, 0);
    lat.print("line byte (UART on a socket)");
}

void key_latency() {
    int master = -1, slave = -1;
    winsize size{25, 80, 0, 0};
    if (openpty(&master, &slave, nullptr, nullptr, &size) != 0) {
        std::printf("key latency: no pseudo-terminal\n");
        return;
    }
    int stamps[2], results[2];
    if (pipe(stamps) != 0 || pipe(results) != 0) return;
    const int samples = 100;
    pid_t child = fork();
    if (child == 0) {
        close(master);
        close(stamps[1]);
        close(results[0]);
        setsid();
        ioctl(slave, TIOCSCTTY, 0);
        dup2(slave, 0);
        dup2(slave, 1);
        int log = open("/dev/null", O_WRONLY);
        dup2(log, 2);
        setenv("TERM", "xterm-256color", 1);
        Config c = base_config();
        c.console = pc::host::ConsoleKind::Terminal;
        c.host_process = true;
        pc::host::power_on(c);
        pc::pokeb(0xB800, 0, 'K');  // the screen is the PC's from here on: keys come as BIOS codes
        std::vector<double> ms;
        while (static_cast<int>(ms.size()) < samples) {
            if (!key_waiting()) {
                release();
                continue;
            }
            uint64_t seen = now_ns();
            pc::Regs r;
            r.ax = 0;
            pc::int86(0x16, r);
            uint64_t stamp = 0;
            if (read(stamps[0], &stamp, sizeof stamp) == sizeof stamp) ms.push_back(static_cast<double>(seen - stamp) / 1e6);
        }
        pc::host::power_off();
        ssize_t n = write(results[1], ms.data(), ms.size() * sizeof(double));
        (void)n;
        _exit(0);
    }
    close(slave);
    close(stamps[0]);
    close(results[1]);
    usleep(300000);  // let the child draw its first screen
    for (int i = 0; i < samples; ++i) {
        char drain[4096];
        pollfd p{master, POLLIN, 0};
        uint64_t until = now_ns() + (3 + (i * 7919) % 9) * 1'000'000ULL;
        while (now_ns() < until) {
            if (poll(&p, 1, 1) > 0 && read(master, drain, sizeof drain) <= 0) break;
        }
        uint64_t stamp = now_ns();
        ssize_t n = write(stamps[1], &stamp, sizeof stamp);
        n = write(master, "k", 1);
        (void)n;
    }
    Latency lat;
    lat.ms.resize(samples);
    size_t got = 0;
    char* out = reinterpret_cast<char*>(lat.ms.data());
    while (got < samples * sizeof(double)) {
        char drain[4096];
        pollfd p[2] = {{results[0], POLLIN, 0}, {master, POLLIN, 0}};
        if (poll(p, 2, 5000) <= 0) break;
        if (p[1].revents & POLLIN) {
            if (read(master, drain, sizeof drain) <= 0) p[1].fd = -1;
        }
        if (p[0].revents & (POLLIN | POLLHUP)) {
            ssize_t n = read(results[0], out + got, samples * sizeof(double) - got);
            if (n <= 0) break;
            got += static_cast<size_t>(n);
        }
    }
    waitpid(child, nullptr, 0);
    if (got < samples * sizeof(double)) {
        std::printf("key latency: the child did not report\n");
        return;
    }
    lat.print("sysop key (terminal)");
}

}  // namespace

int main() {
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    std::printf("Stand-in PC speed figures (targets: idle < 1%% of a core, input seen < 2 ms, "
                "machine call < 0.2 us)\n");
    call_cost();
    idle_cost();
    held_transmit_cost();
    line_latency();
    key_latency();
    line_kind_figures();
    return 0;
}
