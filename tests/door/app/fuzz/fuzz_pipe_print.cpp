// Pipe codes from any text, on both screens: the input is split at its zero bytes into texts
// written one after the other. Every pause the text asks for gets its key; whatever comes, the
// colours stay colours, the cursor stays on the screen, and a text without a bar reaches the
// caller as it stands (with CR after each LF).
#include <algorithm>
#include <string>

#include "door/app/pipe_print.h"
#include "door/kit/console/door_output.h"
#include "tests/door/kit/fuzz/fuzz_machine.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    const std::string input(reinterpret_cast<const char*>(data), size);
    pc::host::MemoryLine line = fuzz::start_visit(fuzz::Caller::Remote);
    fuzz::press_keys_for_pauses(std::count(input.begin(), input.end(), '|'));

    std::size_t at = 0;
    while (at <= input.size()) {
        std::size_t end = input.find('\0', at);
        if (end == std::string::npos) end = input.size();
        const std::string text = input.substr(at, end - at);
        line.take_received();
        pipe_print(text.c_str());
        const std::string received = line.take_received();
        if (text.find('|') == std::string::npos) {
            std::string expected;
            for (char c : text) {
                expected += c;
                if (c == '\n') expected += '\r';
            }
            if (received != expected) std::abort();
        }
        if (door_current_foreground() < 0 || door_current_foreground() > 15 ||
            door_current_background() < 0 || door_current_background() > 15)
            std::abort();
        if (cursor_row() < 1 || cursor_row() > 25 || cursor_column() < 1 || cursor_column() > 80)
            std::abort();
        at = end + 1;
    }
    return 0;
}
