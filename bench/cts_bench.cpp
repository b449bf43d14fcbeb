// A transmit held by CTS: what it costs in the kit in this process and in the built door.
#include "bench/machine_bench.h"

namespace bench {

// The kit's transmit held by CTS: the caller stops reading, the line fills, CTS drops; after
// 3 s the caller reads again.
void held_by_cts() {
    pid_t reader = open_drained_caller(3);
    double cpu0 = self_cpu_ns();
    uint64_t t0 = now_ns(), held_from = 0;
    double fill_cpu = 0;
    for (int i = 0; i < 2'000'000; ++i) {
        if (!held_from && !(pc::inp(0x3FE) & 0x10)) {
            held_from = now_ns();
            fill_cpu = self_cpu_ns();
        }
        com_write_byte('x');
        if (held_from && now_ns() - held_from > 1'000'000'000ULL && (pc::inp(0x3FE) & 0x10)) break;
    }
    uint64_t t1 = now_ns();
    double cpu = self_cpu_ns() - (held_from ? fill_cpu : cpu0);
    std::printf("  %-44s %7.3f%% of a core over %.1f s held (goal < 0.3%%)\n",
                "CPU in a transmit held by CTS, headless", 100 * cpu / static_cast<double>(t1 - (held_from ? held_from : t0)),
                static_cast<double>(t1 - (held_from ? held_from : t0)) / 1e9);
    pc::host::power_off();
    ::kill(reader, SIGKILL);
    ::waitpid(reader, nullptr, 0);
    (void)t0;
}

// The built door's transmit held by CTS: it shows a 64 KB message to a caller who reads none
// of it. The socket's small send buffer on the door's side fills, then the stand-in PC's line
// holds what the UART sends until it is full too and drops CTS, and the door waits. Held is
// when nothing more has reached the caller for longer than that line buffer takes to fill at
// 115,200 bit/s; afterwards the caller reads everything, and the figure counts only if the
// door still had more to send than the line holds, and sent it.
void door_held_by_cts(double seconds) {
    constexpr int LINE_BUFFER = 4096;
    constexpr std::size_t LINE_HOLDS = pc::host::HostLine::TX_LIMIT;
    const int fill_ms = static_cast<int>(LINE_HOLDS * 10 * 1000 / 115200) + 500;
    std::printf("The built quillo's transmit held by CTS (a 64 KB message the caller leaves unread), %.0f s each:\n",
                seconds);
    for (bool console : {false, true}) {
        const char* where = console ? "with the sysop's console" : "headless";
        Door door(false, console, long_message(), 115200, LINE_BUFFER);
        door.read_line(false);
        uint64_t deadline = now_ns() + 40'000'000'000ULL, still_since = now_ns();
        int unread = door.unread_on_line();
        // Still only counts once the door's output has begun to reach the socket.
        while (now_ns() < deadline &&
               (unread <= 0 || now_ns() - still_since < static_cast<uint64_t>(fill_ms) * 1'000'000)) {
            door.pump(50);
            int now_unread = door.unread_on_line();
            if (now_unread != unread) unread = now_unread, still_since = now_ns();
        }
        uint64_t cpu0 = cpu_ns(door.pid()), w0 = wakeups(door.pid()), t0 = now_ns();
        door.pump(static_cast<int>(seconds * 1000));
        uint64_t cpu1 = cpu_ns(door.pid()), w1 = wakeups(door.pid()), t1 = now_ns();
        const bool stayed_held = door.unread_on_line() == unread;
        door.read_line(true);
        const bool finished = door.pump(30000, QUESTION);
        const std::size_t sent = door.received().size();
        if (unread <= 0 || !stayed_held || !finished || static_cast<std::size_t>(unread) + LINE_HOLDS >= sent) {
            std::printf("  the door's transmit was not held (%s): %d bytes waited in the socket, %zu came in all%s\n",
                        where, unread, sent, finished ? "" : ", the question did not");
            continue;
        }
        const Cost c = cost_of(cpu1 - cpu0, w1 - w0, t1 - t0);
        char note[96];
        std::snprintf(note, sizeof note, "%s; held at %d of %zu bytes", goal(0.3).c_str(), unread, sent);
        print_cost((std::string("held by CTS, ") + where).c_str(), c, note);
    }
}

}  // namespace bench
