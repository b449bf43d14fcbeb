// Many built doors waiting at once.
#include "bench/machine_bench.h"

namespace bench {

// Starts the doors, waits for the question on each, then sums their CPU time over one shared
// window. Pumping them in turn keeps their output read; the clock is checked between rounds. A
// door that missed the question still counts in the sum.
void many_doors(int count, double seconds) {
    std::vector<std::unique_ptr<Door>> doors;
    for (int i = 0; i < count; ++i) doors.push_back(std::make_unique<Door>(false, false));
    int ready = 0;
    for (auto& d : doors) ready += d->pump(30000, QUESTION) ? 1 : 0;
    for (auto& d : doors) d->pump(50);
    uint64_t cpu0 = 0;
    for (auto& d : doors) cpu0 += cpu_ns(d->pid());
    uint64_t t0 = now_ns();
    while (now_ns() - t0 < static_cast<uint64_t>(seconds * 1e9))
        for (auto& d : doors) d->pump(1);
    double wall = static_cast<double>(now_ns() - t0);
    uint64_t cpu1 = 0;
    for (auto& d : doors) cpu1 += cpu_ns(d->pid());
    std::printf("%d doors idle at the question (%d reached it), together: %.3f%% of a core (goal < 2%%)\n",
                count, ready, 100.0 * static_cast<double>(cpu1 - cpu0) / wall);
}

}  // namespace bench
