// What the built door costs while it waits: at the question, in message entry, in a pause's
// animation (with its frames' steps and the floor under them).
#include "bench/machine_bench.h"

namespace bench {

namespace {

// What the machine charges for a pause's wake-ups, the floor under the door's figure: a plain
// program (a child of this one) that sends a frame to a socket another child drains and sleeps
// in ppoll until the next step, as the animations do: a DOS tick, 18.2 times a second (the
// arrow's two ticks).
Cost frame_loop_floor(double step_ms, double seconds) {
    int ends[2];
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends) != 0) return {};
    pid_t drain = ::fork();
    if (drain < 0) {
        ::close(ends[0]);
        ::close(ends[1]);
        return {};
    }
    if (drain == 0) {
        ::close(ends[0]);
        char buffer[4096];
        while (::read(ends[1], buffer, sizeof buffer) > 0) {
        }
        ::_exit(0);
    }
    ::close(ends[1]);
    pid_t sender = ::fork();
    if (sender < 0) {
        ::close(ends[0]);
        ::waitpid(drain, nullptr, 0);
        return {};
    }
    if (sender == 0) {
        const std::string frame = std::string(44, ' ') + "\x1b[1;37mPress A Key\x1b[0;34m" + std::string(130, '\r');
        uint64_t next = now_ns();
        for (;;) {
            if (::send(ends[0], frame.data(), frame.size(), MSG_NOSIGNAL) < 0) ::_exit(0);
            next += static_cast<uint64_t>(step_ms * 1e6);
            for (uint64_t now = now_ns(); now < next; now = now_ns()) {
                timespec wait{0, static_cast<long>(next - now)};
                ::ppoll(nullptr, 0, &wait, nullptr);
            }
        }
    }
    ::close(ends[0]);
    ::usleep(500'000);
    uint64_t cpu0 = cpu_ns(sender), w0 = wakeups(sender), t0 = now_ns();
    ::usleep(static_cast<useconds_t>(seconds * 1e6));
    const Cost c = cost_of(cpu_ns(sender) - cpu0, wakeups(sender) - w0, now_ns() - t0);
    ::kill(sender, SIGKILL);
    ::waitpid(sender, nullptr, 0);
    ::waitpid(drain, nullptr, 0);
    return c;
}

// When each of a pause's animation frames reached the caller, from `from` in what the door
// sent: a frame begins with the first byte after a run of carriage returns, and reached the
// caller when the piece of the line holding that byte was read.
std::vector<uint64_t> frame_arrivals(const Door& door, std::size_t from) {
    std::vector<uint64_t> times;
    const std::string& bytes = door.received();
    const auto& pieces = door.arrivals();
    std::size_t piece = 0;
    bool after_returns = false;
    for (std::size_t i = from; i < bytes.size(); ++i) {
        if (bytes[i] == '\r') {
            after_returns = true;
            continue;
        }
        if (!after_returns) continue;
        after_returns = false;
        while (piece + 1 < pieces.size() && pieces[piece + 1].offset <= i) ++piece;
        times.push_back(pieces[piece].ns);
    }
    return times;
}

// The steps between the frames on the wire, and the step the DOS clock gives them: an
// animation's delay_ms(33) lasts until the next tick of the DOS clock, 54.9 ms, and the
// arrow's delay_ms(66) until the second, 109.9 ms. The door picks its animation at random; the
// arrow is the one that draws '>', so what was drawn tells which step to expect.
struct FrameSteps {
    double expected_ms = DOS_TICK_MS;
    std::vector<double> ms;
};
FrameSteps frame_steps(const Door& door, std::size_t from) {
    FrameSteps f;
    f.expected_ms = door.received().find('>', from) != std::string::npos ? 2 * DOS_TICK_MS : DOS_TICK_MS;
    std::vector<uint64_t> frames = frame_arrivals(door, from);
    // The first step starts wherever in a tick the animation began; it is not counted.
    for (std::size_t i = 2; i < frames.size(); ++i)
        f.ms.push_back(static_cast<double>(frames[i] - frames[i - 1]) / 1e6);
    return f;
}

void print_frame_steps(const FrameSteps& f) {
    if (f.ms.empty()) {
        std::printf("  %-44s none reached the caller\n", "  its frames on the wire");
        return;
    }
    std::vector<double> off;
    for (double step : f.ms) off.push_back(step - f.expected_ms);
    std::printf("  %-44s %zu steps of %s: off by median %+.3f ms, worst %+.3f ms  (goal within 2 ms)\n",
                "  its frames on the wire", f.ms.size(),
                f.expected_ms > DOS_TICK_MS ? "109.9 ms (the arrow, delay_ms(66))" : "54.9 ms (delay_ms(33))", stats(off).median,
                worst_off(off));
}

}  // namespace

void waiting_costs(double seconds) {
    std::printf("Waiting, the built quillo on a socket line (UART at 115,200 bit/s), %.0f s each:\n",
                seconds);
    const Cost floor = frame_loop_floor(DOS_TICK_MS, seconds), arrow_floor = frame_loop_floor(2 * DOS_TICK_MS, seconds);
    print_cost("a plain loop, a frame each 54.9 ms", floor,
               "floor: a plain loop that sends a frame and sleeps, 18.2 times a second");
    print_cost("a plain loop, a frame each 109.9 ms", arrow_floor, "the floor for the arrow, 9.1 times a second");
    for (bool console : {false, true}) {
        const char* where = console ? "with the sysop's console" : "headless";
        {
            Door door(false, console);
            if (!door.pump(20000, QUESTION)) {
                std::printf("  the door did not reach its question (%s)\n", where);
                continue;
            }
            Cost q = measure(door, seconds);
            print_cost((std::string("at the question, ") + where).c_str(), q, 0.1);
            if (!console)
                std::printf("  %-44s %7.1f                        (goal < 5)\n",
                            "wake-ups per second at the question", q.wakeups_per_second);
            if (console) {
                door.sysop_types("\x1b[21~");  // F10: chat
                if (door.pump(5000, "Chat Mode")) print_cost("in chat, with the sysop's console", measure(door, seconds), 0.1);
                else std::printf("  chat did not start\n");
                door.sysop_types("\x1b");
                door.pump(500);
            }
            door.send("y");
            if (door.pump(10000, ENTRY))
                print_cost((std::string("in message entry, ") + where).c_str(), measure(door, seconds), 0.1);
        }
        {
            Door door(false, console, PAUSED_MESSAGE);
            if (door.pump(20000, PAUSE)) {
                const std::size_t pause_at = door.received().find(PAUSE);
                const Cost c = measure(door, seconds);
                const FrameSteps steps = frame_steps(door, pause_at);
                const Cost& under = steps.expected_ms > DOS_TICK_MS ? arrow_floor : floor;
                char note[64];
                std::snprintf(note, sizeof note, "%s; %.1fx its floor", goal(0.3).c_str(),
                              under.cpu_percent > 0 ? c.cpu_percent / under.cpu_percent : 0.0);
                print_cost((std::string("in a |PA pause, ") + where).c_str(), c, note);
                print_frame_steps(steps);
            }
        }
    }
    std::printf("  in chat, headless: chat is the sysop's key, and a headless door has no keyboard\n");
}

}  // namespace bench
