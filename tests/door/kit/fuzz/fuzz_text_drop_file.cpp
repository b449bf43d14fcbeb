// One text drop-file format (FUZZ_FORMAT) read from any bytes through the readers' own core.
#include "door/kit/startup/drop_files_reading.h"
#include "tests/door/kit/fuzz/fuzz_machine.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    fuzz::power_on_once();
    fuzz::fresh_state();
    fuzz::write_file(FUZZ_FORMAT.name, data, size);
    DropFileResult result = door_read_text_drop_file(FUZZ_FORMAT, door_try_next_line);
    if (result != DropFileResult::Read && result != DropFileResult::TooShort) std::abort();
    fuzz::check_state();
    return 0;
}
