#include "door/kit/startup/startup_error.h"

#include <cstdlib>

#include "pc/dos.h"

void door_startup_failure(const char* format, const char* argument, BellOrder order) {
    pc::console_puts("\xFE ");
    pc::console_printf(format, argument);
    if (order == BellOrder::BellsThenLineEnd)
        pc::console_puts("\a\a\n");
    else
        pc::console_puts("\n\a\a");
    std::exit(1);
}
