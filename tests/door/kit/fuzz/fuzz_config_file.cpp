// The configuration file from any bytes: lines 1-5, the directory's finishing and the board
// type lookup, all as door_read_config does them, without the exits.
#include "door/kit/startup/config_file.h"
#include "door/kit/startup/text_conversion.h"
#include "pc/dos.h"
#include "tests/door/kit/fuzz/fuzz_machine.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    fuzz::power_on_once();
    fuzz::fresh_state();
    fuzz::write_file("QUILLO.CFG", data, size);
    std::strcpy(door_state.file_path, "QUILLO.CFG");
    door_state.current_file = pc::fopen("QUILLO.CFG", "r");
    if (door_state.current_file == nullptr) std::abort();

    char type[DOOR_TYPE_SIZE];
    bool whole = door_read_config_lines(type, door_try_next_line);
    std::fclose(door_state.current_file);
    door_state.current_file = nullptr;
    if (whole) {
        door_finish_drop_file_dir();
        std::size_t length = std::strlen(door_state.drop_file_dir);
        if (length == 0 || door_state.drop_file_dir[length - 1] != '\\') std::abort();
        if (std::memchr(type, '\0', sizeof type) == nullptr) std::abort();
        door_upper_case(type);
        (void)door_bbs_type_reader(type);
    }
    fuzz::check_state();
    return 0;
}
