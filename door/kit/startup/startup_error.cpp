#include "door/kit/startup/startup_error.h"

#include <cstdlib>

#include "door/kit/startup/door_state.h"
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

void door_reading_failure() {
    door_startup_failure("Error reading file: %s!", door_state.file_path,
                         BellOrder::LineEndThenBells);
}
