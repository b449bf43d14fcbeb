// The program's start on DOS: DJGPP's start-up has switched to protected mode under the DPMI
// host; the program runs, and every interrupt vector it hooked goes back before DOS frees it.
#include <crt0.h>
#include <sys/exceptn.h>

#include <csignal>
#include <cstdlib>
#include <initializer_list>

#include "pc/dos/interrupt_bridge.h"
#include "pc/program.h"

// The heap never moves the data segment, so that a pointer into video memory stays good for
// the program's life.
int _crt0_startup_flags = _CRT0_FLAG_NONMOVE_SBRK;

// The board's command line reaches the program as DOS passed it: no wild cards expanded and
// no response files read.
char** __crt0_glob_function(char*) { return nullptr; }

namespace {

// A fault ends the program without its exit list: the vectors go back first, then the C
// library's own report and end.
void restore_vectors_and_fail(int signal_number) {
    pc::dos::restore_vectors();
    std::signal(signal_number, SIG_DFL);
    std::raise(signal_number);
}

}  // namespace

int main(int argc, char* argv[]) {
    std::atexit(pc::dos::restore_vectors);
    for (int fault : {SIGSEGV, SIGFPE, SIGILL, SIGABRT}) std::signal(fault, restore_vectors_and_fail);
    // Ctrl-C and Ctrl-Break at the sysop's keyboard are keys for the door, never an abort that
    // would leave the serial line's interrupt leading into freed memory.
    __djgpp_set_ctrl_c(0);
    std::signal(SIGINT, SIG_IGN);
    const int result = program_main(argc, argv);
    pc::dos::restore_vectors();
    return result;
}
