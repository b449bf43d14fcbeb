// How long the busy-wait delays last, in the kit in this process and in the built door's exit.
#include "bench/machine_bench.h"

namespace bench {

namespace {

// The end of a wait is seen from outside by what the program does next: a port write.
void act() { pc::outp(0x3FF, 0); }

// Each of `times` waits, from its start to the program's next port write, less the length it
// should have; `wall_ms` adds up how long they took.
std::vector<double> waits_off(int times, double length_ms, void (*wait)(), double& wall_ms) {
    std::vector<double> off;
    for (int i = 0; i < times; ++i) {
        uint64_t t0 = now_ns();
        wait();
        act();
        double ms = static_cast<double>(now_ns() - t0) / 1e6;
        wall_ms += ms;
        off.push_back(ms - length_ms);
    }
    return off;
}

}  // namespace

void delays() {
    pc::host::power_on(real_config());
    door_state = DoorState{};
    door_kit_reset_for_tests();
    std::printf("Busy-wait delays (their end is the program's next port write):\n");
    double cpu0 = self_cpu_ns(), wall = 0;
    std::vector<double> off = waits_off(5, 1000, [] { door_delay_ms(1000); }, wall);
    std::printf("  %-44s off by median %+.3f ms, worst %+.3f ms  (goal within 2 ms)\n",
                "door_delay_ms(1000), 5 times", stats(off).median, worst_off(off));
    std::printf("  %-44s %7.3f%% of a core (goal < 0.3%%)\n", "CPU in the exit delay, headless",
                100 * (self_cpu_ns() - cpu0) / (wall * 1e6));
    // The steps follow each other as an animation's do; the first one starts wherever in
    // a tick the program happens to be, and is not counted. Each then lasts until the second
    // tick of the DOS clock after it began.
    delay_ms(10);
    act();
    cpu0 = self_cpu_ns();
    wall = 0;
    off = waits_off(20, 2 * DOS_TICK_MS, [] { delay_ms(100); }, wall);
    std::printf("  %-44s off by median %+.3f ms, worst %+.3f ms  (goal within 2 ms)\n",
                "delay_ms(100): 2 DOS ticks, 109.9 ms, 20x", stats(off).median, worst_off(off));
    std::printf("  %-44s %7.3f%% of a core\n", "CPU in the animation steps", 100 * (self_cpu_ns() - cpu0) / (wall * 1e6));
    pc::host::power_off();
}

// The built door's exit delay: the caller answers No at the question, and the door's exit
// handler says goodbye and waits a second before it lets go of the line. Its CPU is taken from
// 150 ms after the No reached the caller to 850 ms, inside that second; a visit counts only if
// the line was still open at the end of that time.
void door_exit_delay(int visits) {
    constexpr int FROM_MS = 150, UNTIL_MS = 850;
    std::printf("The built quillo's exit delay (the caller answers No; %d to %d ms after it), %d visit%s each:\n",
                FROM_MS, UNTIL_MS, visits, visits == 1 ? "" : "s");
    for (bool console : {false, true}) {
        const char* where = console ? "with the sysop's console" : "headless";
        uint64_t cpu = 0, woken = 0, wall = 0;
        std::vector<double> let_go_ms;
        for (int visit = 0; visit < visits; ++visit) {
            Door door(false, console);
            if (!door.pump(20000, QUESTION)) continue;
            door.pump(300);  // the rest of the question
            door.look_after_received();
            door.send("n");
            if (!door.pump(5000, "No")) continue;
            uint64_t answered = now_ns();
            door.pump(FROM_MS);
            uint64_t cpu0 = cpu_ns(door.pid()), w0 = wakeups(door.pid()), t0 = now_ns();
            door.pump(UNTIL_MS - FROM_MS);
            uint64_t cpu1 = cpu_ns(door.pid()), w1 = wakeups(door.pid()), t1 = now_ns();
            door.pump(5000);  // until the door lets go of the line
            if (door.hung_up_at() < t1) continue;
            cpu += cpu1 - cpu0;
            woken += w1 - w0;
            wall += t1 - t0;
            let_go_ms.push_back(static_cast<double>(door.hung_up_at() - answered) / 1e6);
        }
        if (let_go_ms.empty()) {
            std::printf("  the door did not reach its exit delay, or let go of the line within %d ms (%s)\n",
                        UNTIL_MS, where);
            continue;
        }
        print_cost((std::string("in the exit delay, ") + where).c_str(), cost_of(cpu, woken, wall), 0.3);
        std::printf("  %-44s %.1f ms after the No (median of %zu)\n", "  it let go of the line", stats(let_go_ms).median,
                    let_go_ms.size());
    }
}

}  // namespace bench
