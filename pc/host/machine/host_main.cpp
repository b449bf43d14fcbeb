// The program's start on the stand-in PC: power on from the QUILLO_* settings, run the
// program's main, and leave through the exit list so that its handlers run before the
// machine is switched off.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "pc/host/machine/machine.h"
#include "pc/program.h"

extern char** environ;

namespace {
void switch_off() { pc::host::power_off(); }
}  // namespace

int main(int argc, char** argv) {
    pc::host::note_inherited_handles();
    pc::host::Config config;
    std::string error;
    if (!pc::host::parse_config(environ, config, error)) {
        const char* name = argc > 0 && argv[0] ? std::strrchr(argv[0], '/') : nullptr;
        name = name ? name + 1 : (argc > 0 && argv[0] ? argv[0] : "quillo");
        std::fprintf(stderr, "%s: %s\n", name, error.c_str());
        return 1;
    }
    pc::host::power_on(config);
    // Registered first, so it runs last: after the program's own exit handlers.
    std::atexit(switch_off);
    std::exit(program_main(argc, argv));
}
