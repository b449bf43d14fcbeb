// The message view over any quillo.dat: every pause the message asks for gets its key, no
// control byte of the file reaches the caller (only the door's own line ends, colours and
// clear screen do, when the message makes no pause), and the cursor stays on the screen.
#include <algorithm>
#include <string>

#include "door/app/message_file.h"
#include "door/app/message_view.h"
#include "tests/door/app/fuzz/message_checks.h"
#include "tests/door/kit/fuzz/fuzz_machine.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    const std::string file(reinterpret_cast<const char*>(data), size);
    pc::host::MemoryLine line = fuzz::start_visit(fuzz::Caller::Remote);
    fuzz::write_file(MESSAGE_FILE, data, size);
    fuzz::press_keys_for_pauses(std::count(file.begin(), file.end(), '|'));

    show_current_message();
    const std::string received = line.take_received();
    // A pause's animation draws with controls of its own. The file's controls are left out
    // before its codes are read, so a code may be one only without them.
    std::string shown = file;
    shown.erase(std::remove_if(shown.begin(), shown.end(),
                               [](char c) { return c != '\n' && is_message_control(static_cast<unsigned char>(c)); }),
                shown.end());
    if (!fuzz::may_pause(shown) && !fuzz::only_door_controls(received)) std::abort();
    if (cursor_row() < 1 || cursor_row() > 25 || cursor_column() < 1 || cursor_column() > 80)
        std::abort();
    return 0;
}
