// The local ANSI emulation from any bytes the door could write: whatever comes, the cursor and
// every write stay in the door window (rows 1-23), the status line on rows 24-25 stays as it was
// drawn, the sequence being collected fits its buffer and the colours stay colours.
#include <string>

#include "door/kit/console/local_ansi.h"
#include "door/kit/console/status_line.h"
#include "tests/door/kit/fuzz/fuzz_machine.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    fuzz::start_visit(fuzz::Caller::Local);
    door_status_line();
    const std::string status = pc::host::video_row(24) + pc::host::video_row(25);

    for (std::size_t i = 0; i < size; ++i) {
        local_ansi_putc(data[i]);
        if (cursor_row() < 1 || cursor_row() > 23 || cursor_column() < 1 || cursor_column() > 80)
            std::abort();
        if (escape_length < 0 || escape_length >= ESCAPE_BUFFER_SIZE) std::abort();
        if (door_state.current_foreground < 0 || door_state.current_foreground > 15 ||
            door_state.current_background < 0 || door_state.current_background > 15)
            std::abort();
        if (saved_row < 1 || saved_row > 25 || saved_column < 1 || saved_column > 80) std::abort();
    }
    if (pc::host::video_row(24) + pc::host::video_row(25) != status) std::abort();
    return 0;
}
