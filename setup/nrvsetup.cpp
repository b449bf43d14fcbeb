// nrvsetup: the sysop's setup program for the door. Writes the door's configuration file,
// resets its message file and writes the file that starts it, as nrvsetup.ini describes.
#include <cstdio>

#include "setup/console.h"
#include "setup/setup_screens.h"
#include "setup/terminal_console.h"

int main() {
    TerminalConsole terminal;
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
