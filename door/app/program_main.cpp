// The door's entry point: the default configuration file, the kit's start-up, the main loop.
#include <cerrno>
#include <cstdio>

#include "door/app/banner_option.h"
#include "door/app/command_line_help.h"
#include "door/app/main_screen.h"
#include "door/app/pause_and_banner.h"
#include "door/app/product.h"
#include "door/kit/startup/door_init.h"
#include "door/kit/startup/door_state.h"
#include "pc/dos.h"
#include "pc/program.h"

namespace {

// The kit upper-cases its arguments in place, so the default must be writable.
char default_config[sizeof DEFAULT_CONFIG_FILE];
char* default_argv[3];

}  // namespace

int program_main(int argc, char* argv[]) {
    if (show_help_or_version(argc, argv)) return 0;
    if (argc == 1) {
        errno = 0;
        std::FILE* probe = pc::fopen(DEFAULT_CONFIG_FILE, "r");
        if (probe == nullptr && errno == ENOENT) {
            pc::console_puts("QUILLO.CFG doesn't exist!\n"
                             "Please run NRVSETUP.EXE to create a config file!\n");
            return 0;
        }
        if (probe != nullptr) std::fclose(probe);
        // Any other failure to open is the kit's to report, under the same name.
        for (std::size_t i = 0; i < sizeof default_config; ++i) default_config[i] = DEFAULT_CONFIG_FILE[i];
        default_argv[0] = argv[0];
        default_argv[1] = default_config;
        default_argv[2] = nullptr;
        argc = 2;
        argv = default_argv;
    }

    door_init(static_cast<int16_t>(argc), argv);
    door_store_text(door_state.program_name, PRODUCT_NAME);
    read_banner_option(argv);

    while (ask_to_post()) {
    }
    if (show_closing_banner) closing_banner();
    return 0;
}
