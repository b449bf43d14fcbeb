// nrvsetup: the sysop's setup program for the door. Writes the door's configuration file,
// resets its message file and writes the file that starts it, as nrvsetup.ini describes.
#include <climits>
#include <cstdio>
#include <cstring>
#include <string>
#include <unistd.h>

#include "setup/console.h"
#include "setup/setup_ini.h"
#include "setup/setup_screens.h"
#if defined(__DJGPP__)
#include "setup/bios_console.h"
using ScreenConsole = BiosConsole;
#else
#include "setup/terminal_console.h"
using ScreenConsole = TerminalConsole;
#endif

namespace {

#if defined(__DJGPP__)
constexpr char USAGE[] =
    "Usage: NRVSETUP\n"
    "The sysop's setup program of the Quillo door, run in the door's directory: it writes\n"
    "QUILLO.CFG, resets QUILLO.DAT and writes the batch file that starts the door. It reads\n"
    "NRVSETUP.INI from that directory, else from the one NRVSETUP.EXE is in.\n"
    "\n"
    "  --help     show this text\n"
    "  --version  show the version\n";
#else
constexpr char USAGE[] =
    "Usage: nrvsetup\n"
    "The sysop's setup program of the Quillo door, run at a terminal in the door's directory:\n"
    "it writes quillo.cfg, resets quillo.dat and writes the script that starts the door there.\n"
    "It reads nrvsetup.ini from that directory, beside the program, or the installed copy\n"
    "(../share/quillo beside the program, /usr/share/quillo). See nrvsetup(1).\n"
    "\n"
    "  --help     show this text\n"
    "  --version  show the version\n";
#endif

// The directory the running program was started from, "" when the system does not say.
std::string program_directory([[maybe_unused]] const char* argv0) {
#if defined(__DJGPP__)
    // DOS hands a program its whole path (DJGPP writes it with forward slashes).
    std::string dir = argv0 != nullptr ? argv0 : "";
    std::size_t slash = dir.find_last_of("/\\");
    return slash == std::string::npos ? "" : dir.substr(0, slash);
#else
    char path[PATH_MAX];
    ssize_t n = readlink("/proc/self/exe", path, sizeof path - 1);
    if (n <= 0) return "";
    std::string dir(path, static_cast<std::size_t>(n));
    std::size_t slash = dir.rfind('/');
    return slash == std::string::npos ? "" : dir.substr(0, slash);
#endif
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 2 && std::strcmp(argv[1], "--help") == 0) {
        std::fputs(USAGE, stdout);
        return 0;
    }
    if (argc == 2 && std::strcmp(argv[1], "--version") == 0) {
        std::printf("nrvsetup (Quillo) %s\n", QUILLO_VERSION);
        return 0;
    }
    setup_program_dir = program_directory(argv[0]);
    setup_ini_path = find_setup_ini(setup_ini_places(setup_program_dir));

    ScreenConsole terminal;
    if (!terminal.open()) {
        std::fprintf(stderr, "nrvsetup: %s\n", terminal.error().c_str());
        return 1;
    }
    console_attach(&terminal);
    int status = 0;
    bool input_ended = false;
    try {
        status = run_nrvsetup();
    } catch (const ConsoleInputEnded&) {
        input_ended = true;
        status = 1;
    }
    console_attach(nullptr);
    terminal.close(console_screen());
    if (input_ended) std::fprintf(stderr, "nrvsetup: the keyboard input ended; nothing more was written\n");
    return status;
}
