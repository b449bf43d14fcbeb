// PCBOARD.SYS and USERS from any bytes: the first two bytes say how many of the rest go to
// PCBOARD.SYS, the remainder is USERS.
#include <cstring>

#include "door/kit/startup/drop_files_reading.h"
#include "tests/door/kit/fuzz/fuzz_machine.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    fuzz::power_on_once();
    fuzz::fresh_state();
    if (size < 2) return -1;
    std::size_t rest = size - 2;
    std::size_t sys_size = (std::size_t(data[0]) | std::size_t(data[1]) << 8) % (rest + 1);
    fuzz::write_file("PCBOARD.SYS", data + 2, sys_size);
    fuzz::write_file("USERS", data + 2 + sys_size, rest - sys_size);

    const DoorState before = door_state;
    DropFileResult result = door_read_pcboard_files();
    if (result == DropFileResult::TooShort) {
        // Nothing of the caller or the line is taken from a file that was not read whole.
        if (std::memcmp(before.user_name, door_state.user_name, DOOR_TEXT_SIZE) != 0 ||
            before.connect_speed != door_state.connect_speed ||
            before.com_port != door_state.com_port || before.time_left != door_state.time_left)
            std::abort();
    } else if (result != DropFileResult::Read) {
        std::abort();
    }
    fuzz::check_state();
    return 0;
}
