#include "door/app/command_line_help.h"

#include <cstring>

#include "door/app/product.h"
#include "pc/dos.h"

namespace {

constexpr char USAGE[] =
    "Usage: quillo [CONFIG-FILE [LOCAL | IRQ]]\n"
    "A message door: every caller sees the current message and may replace it.\n"
    "\n"
    "  CONFIG-FILE  the door's configuration, written by nrvsetup (default quillo.cfg)\n"
    "  LOCAL        a local logon at the sysop's terminal; no drop file is read\n"
    "  IRQ          the interrupt line (0-15) of a serial port wired unusually\n"
    "  --help       show this text\n"
    "  --version    show the version\n"
    "\n"
    "The QUILLO_* environment variables set up the door's PC: QUILLO_COM1=stdio for a\n"
    "caller on standard input and output, QUILLO_CONSOLE=none when nobody watches,\n"
    "QUILLO_DRIVE_C=DIR for drive C:. See quillo(1).\n"
    "Exit codes: 0 when the visit ends, 1 for a start-up failure, 143 after SIGTERM.\n";

}  // namespace

bool show_help_or_version(int argc, char* argv[]) {
    if (argc != 2) return false;
    if (std::strcmp(argv[1], "--help") == 0) {
        pc::console_puts(USAGE);
        return true;
    }
    if (std::strcmp(argv[1], "--version") == 0) {
        pc::console_puts(PRODUCT_NAME);
        pc::console_puts("\n");
        return true;
    }
    return false;
}
