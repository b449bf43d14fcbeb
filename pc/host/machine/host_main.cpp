// The program's start on the stand-in PC: power on from the QUILLO_* settings, run the
// program's main, and leave through the exit list so that its handlers run before the
// machine is switched off.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "pc/host/machine/machine.h"
#include "pc/host/os/host_os.h"
#include "pc/program.h"

namespace {
void switch_off() { pc::host::power_off(); }
}  // namespace

int main(int argc, char** argv) {
    pc::host::note_inherited_handles();
    pc::host::Config config;
    std::string error;
    if (!pc::host::parse_config(pc::host::os::environment(), config, error)) {
        const std::string name = pc::host::os::program_name(argc > 0 ? argv[0] : nullptr);
        std::fprintf(stderr, "%s: %s\n", name.c_str(), error.c_str());
        return 1;
    }
    pc::host::power_on(config);
    // Registered first, so it runs last: after the program's own exit handlers.
    std::atexit(switch_off);
    std::exit(program_main(argc, argv));
}
