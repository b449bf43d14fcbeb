// What the groups of figures share (machine_bench.h).
#include "bench/machine_bench.h"

namespace bench {

// Turns process counters and lists of samples into the printed figures, and sets up a machine
// whose caller is a forked child. measure() lets the door settle, reads CPU time and wake-ups
// before and after a pumped window, and cost_of() makes rates of the differences. wakeups() adds
// both context-switch counts from /proc, totals since the process began, so a figure needs two
// calls. After open_drained_caller() the benchmark powers off, then kills and reaps the child it
// returns.
uint64_t wakeups(pid_t pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/status");
    std::string word;
    uint64_t total = 0;
    while (in >> word) {
        if (word == "voluntary_ctxt_switches:" || word == "nonvoluntary_ctxt_switches:") {
            uint64_t n = 0;
            in >> n;
            total += n;
        }
    }
    return total;
}

Stats stats(std::vector<double> v) {
    Stats s;
    if (v.empty()) return s;
    std::sort(v.begin(), v.end());
    // With an even count this is the upper of the two middle values: of 20, v[10].
    s.median = v[v.size() / 2];
    // For 1000 samples this is v[990]; for a single one, v[0].
    s.p99 = v[std::min(v.size() - 1, v.size() * 99 / 100)];
    return s;
}

Cost cost_of(uint64_t cpu, uint64_t woken, uint64_t wall_ns) {
    const double wall = static_cast<double>(wall_ns);
    Cost c;
    // Both are nanoseconds: 3,000,000 of CPU in a wall time of 1,000,000,000 gives 0.3%.
    c.cpu_percent = 100.0 * static_cast<double>(cpu) / wall;
    c.wakeups_per_second = static_cast<double>(woken) / (wall / 1e9);
    return c;
}

Cost measure(Door& door, double seconds) {
    door.pump(2000);  // what the door did to get there is over: it waits
    uint64_t cpu0 = cpu_ns(door.pid()), w0 = wakeups(door.pid()), t0 = now_ns();
    door.pump(static_cast<int>(seconds * 1000));
    return cost_of(cpu_ns(door.pid()) - cpu0, wakeups(door.pid()) - w0, now_ns() - t0);
}

// Compares by distance from zero but returns the value with its sign: {-3, 2} gives -3. The list
// must not be empty, since the result of max_element is dereferenced.
double worst_off(const std::vector<double>& off) {
    return *std::max_element(off.begin(), off.end(), [](double a, double b) { return std::abs(a) < std::abs(b); });
}

void print_cost(const char* what, const Cost& c, const std::string& note) {
    std::printf("  %-44s %7.3f%% of a core  %6.1f wake-ups/s   (%s)\n", what, c.cpu_percent,
                c.wakeups_per_second, note.c_str());
}

std::string goal(double percent) {
    char text[32];
    std::snprintf(text, sizeof text, "goal < %.1f%%", percent);
    return text;
}

void print_cost(const char* what, const Cost& c, double goal_percent) { print_cost(what, c, goal(goal_percent)); }

double self_cpu_ns() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    auto ns = [](const timeval& t) { return static_cast<double>(t.tv_sec) * 1e9 + static_cast<double>(t.tv_usec) * 1e3; };
    return ns(u.ru_utime) + ns(u.ru_stime);
}

Config real_config() {
    Config c = pc::host::test_config("/tmp");
    c.clock = pc::host::ClockKind::Real;
    return c;
}

pid_t open_drained_caller(unsigned unread_seconds) {
    int ends[2];
    ::socketpair(AF_UNIX, SOCK_STREAM, 0, ends);
    pid_t reader = ::fork();
    if (reader == 0) {
        ::close(ends[1]);
        if (unread_seconds > 0) ::sleep(unread_seconds);
        char buffer[65536];
        // The child throws away what it reads until the line's other end is closed or it is
        // killed.
        while (::read(ends[0], buffer, sizeof buffer) > 0) {
        }
        ::_exit(0);
    }
    ::close(ends[0]);
    Config c = real_config();
    c.com[0].kind = pc::host::LineKind::Descriptor;
    c.com[0].descriptor = ends[1];
    pc::host::power_on(c);
    door_state = DoorState{};
    door_kit_reset_for_tests();
    door_state.com_port = 1;
    door_state.connect_speed = 115200;
    com_open(1);
    com_configure(115200, 8, 0, 1);
    // A held transmit keeps the caller's limits: the caller has an hour from now.
    door_state.time_left = 60;
    TimeOfDay now;
    door_time_of_day(&now);
    door_state.entry_hour = now.hour;
    door_state.entry_minute = now.minute;
    door_state.entry_second = now.second;
    return reader;
}

}  // namespace bench
