// What every reader fuzz target shares: one stand-in PC for the whole run, with drive C: at a
// scratch directory, a fresh door state per input, and the checks that hold after any input.
#pragma once
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include <unistd.h>

#include "door/kit/startup/door_state.h"
#include "pc/host/machine.h"

namespace fuzz {

inline std::string& scratch() {
    static std::string dir;
    return dir;
}

inline void power_on_once() {
    if (!scratch().empty()) return;
    char pattern[] = "/tmp/quillo-fuzz-XXXXXX";
    const char* made = ::mkdtemp(pattern);
    if (made == nullptr) std::abort();
    scratch() = made;
    pc::host::power_on(pc::host::test_config(scratch()));
    std::atexit([] {
        pc::host::power_off();
        std::string command = "rm -rf '" + scratch() + "'";
        if (std::system(command.c_str()) != 0) std::fputs("scratch left behind\n", stderr);
    });
}

inline void write_file(const char* name, const uint8_t* data, std::size_t size) {
    std::string path = scratch() + "/" + name;
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr) std::abort();
    if (size != 0 && std::fwrite(data, 1, size, file) != size) std::abort();
    std::fclose(file);
}

inline void fresh_state() {
    door_state = DoorState{};
    std::strcpy(door_state.drop_file_dir, "C:\\");
    pc::host::clear_console_output();
}

template <int N>
void check_text(const char (&field)[N]) {
    if (std::memchr(field, '\0', N) == nullptr) std::abort();
}

// Whatever the input: every text ends inside its field, no file stays open, and the reading
// core has printed nothing (the messages belong to the readers that end the program).
inline void check_state() {
    const DoorState& s = door_state;
    check_text(s.user_name);
    check_text(s.user_alias);
    check_text(s.user_location);
    check_text(s.user_phone);
    check_text(s.bbs_name);
    check_text(s.sysop_name);
    check_text(s.drop_file_dir);
    check_text(s.file_path);
    check_text(s.line_buffer);
    if (s.current_file != nullptr) std::abort();
    if (!pc::host::console_output().empty()) std::abort();
}

}  // namespace fuzz
