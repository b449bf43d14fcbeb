// nrvsetup: the sysop's setup program for the door. Writes the door's configuration file,
// resets its message file and writes the file that starts it, as nrvsetup.ini describes.
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

#include "setup/console.h"
#include "setup/host_system.h"
#include "setup/setup_ini.h"
#include "setup/setup_screens.h"
#include "setup/system_console.h"

int main(int argc, char** argv) {
    if (argc == 2 && std::strcmp(argv[1], "--help") == 0) {
        std::fputs(nrvsetup_usage(), stdout);
        return 0;
    }
    if (argc == 2 && std::strcmp(argv[1], "--version") == 0) {
        std::printf("nrvsetup (Quillo) %s\n", QUILLO_VERSION);
        return 0;
    }
    setup_program_dir = program_directory(argv[0]);
    setup_ini_path = find_setup_ini(setup_ini_places(setup_program_dir));

    std::unique_ptr<SystemConsole> screen = make_system_console();
    if (!screen->open()) {
        std::fprintf(stderr, "nrvsetup: %s\n", screen->error().c_str());
        return 1;
    }
    console_attach(screen.get());
    int status = 0;
    bool input_ended = false;
    try {
        status = run_nrvsetup();
    } catch (const ConsoleInputEnded&) {
        input_ended = true;
        status = 1;
    }
    console_attach(nullptr);
    screen->close(console_screen());
    if (input_ended) std::fprintf(stderr, "nrvsetup: the keyboard input ended; nothing more was written\n");
    return status;
}
