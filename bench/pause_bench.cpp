// The pause animations in this process: their frames' and delays' CPU, and their machine calls.
#include "bench/machine_bench.h"

namespace bench {

namespace {

// Each pause animation in this process, on the kit's UART driver over a socket a child
// drains: the CPU of the frames and their delays, and the machine calls they take.
class PauseFor : public PauseKeyTest {
public:
    explicit PauseFor(double seconds) : until_(now_ns() + static_cast<uint64_t>(seconds * 1e9)) {}
    bool key_waiting() override { return now_ns() >= until_; }

private:
    uint64_t until_;
};

}  // namespace

void pause_animations(double seconds) {
    std::printf("Each |PA animation in this process, headless, UART at 115,200 bit/s, %.0f s each:\n", seconds);
    for (int number = 1; number <= PAUSE_ANIMATION_COUNT; ++number) {
        pid_t reader = open_drained_caller(0);
        PauseFor keys(seconds);
        uint64_t calls0 = pc::host::machine_calls();
        double cpu0 = self_cpu_ns();
        uint64_t t0 = now_ns();
        play_pause_animation(number, keys);
        double wall = static_cast<double>(now_ns() - t0);
        double cpu = self_cpu_ns() - cpu0;
        uint64_t calls = pc::host::machine_calls() - calls0;
        pc::host::power_off();
        ::waitpid(reader, nullptr, 0);
        std::printf("  animation %d                                  %7.3f%% of a core  %8.0f machine calls/s  %5.0f ns a call\n",
                    number, 100 * cpu / wall, static_cast<double>(calls) / (wall / 1e9),
                    calls ? cpu / static_cast<double>(calls) : 0.0);
    }
}

}  // namespace bench
