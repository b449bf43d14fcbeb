// Speed figures of the stand-in PC and the door on it: how soon a key typed on a socket line
// comes back, what waiting costs (CPU as the kernel counts it, from /proc, and wake-ups), how
// long the busy-wait delays last, and how soon input is seen during a wait. The built quillo
// runs for the whole-program figures, the kit and the stand-in PC in this process for the
// rest. Prints the figures beside their goals; run it on an otherwise idle machine.
#include <algorithm>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "bench/line_kinds_bench.h"
#include "bench/machine_bench.h"

using namespace bench;

int main(int argc, char** argv) {
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    ::signal(SIGPIPE, SIG_IGN);
    // "quick" for a short run: fewer keys and samples, shorter measurements. Any other words
    // name the parts to run (calls, echo, waiting, delays, cts, pause, input, doors,
    // lines); none: all.
    bool quick = false;
    std::vector<std::string> parts;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "quick") == 0) quick = true;
        else parts.emplace_back(argv[i]);
    }
    auto wanted = [&](const char* part) {
        return parts.empty() || std::find(parts.begin(), parts.end(), part) != parts.end();
    };
    std::printf("Quillo and the stand-in PC: speed figures\n");
    if (wanted("calls")) call_cost();
    if (wanted("echo")) key_echo(quick ? 100 : 1000);
    if (wanted("waiting")) waiting_costs(quick ? 2 : 5);
    if (wanted("delays")) {
        delays();
        door_exit_delay(quick ? 1 : 3);
    }
    if (wanted("cts")) {
        held_by_cts();
        door_held_by_cts(quick ? 2 : 3);
    }
    if (wanted("pause")) pause_animations(quick ? 2 : 5);
    if (wanted("input")) input_during_waits(quick ? 50 : 200);
    if (wanted("doors")) many_doors(50, quick ? 3 : 10);
    if (!quick && wanted("lines")) line_kind_figures();
    return 0;
}
