// What one machine call costs, on the real clock and the virtual one.
#include "bench/machine_bench.h"

namespace bench {

void call_cost() {
    for (auto kind : {pc::host::ClockKind::Real, pc::host::ClockKind::Virtual}) {
        Config c = real_config();
        c.clock = kind;
        c.com[0].kind = pc::host::LineKind::Memory;
        pc::host::power_on(c);
        const long n = 10'000'000;
        volatile uint8_t sink = 0;
        uint64_t t0 = now_ns();
        for (long i = 0; i < n; ++i) sink = static_cast<uint8_t>(sink + pc::inp(0x3FF));
        double ns = static_cast<double>(now_ns() - t0) / n;
        std::printf("machine call (UART scratch register read), %s clock: %.3f us\n",
                    kind == pc::host::ClockKind::Real ? "real" : "virtual", ns / 1000);
        pc::host::power_off();
    }
}

}  // namespace bench
