// What the kit's and the door's fuzz targets share: drive C: at a scratch directory for the
// whole run, a fresh door state per input (and, for the targets that run a piece of a visit, a
// freshly powered machine with the caller on an in-memory line), and the checks that hold
// after any input.
#pragma once
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

#include <unistd.h>

#include "door/kit/console/screen.h"
#include "door/kit/serial/door_time.h"
#include "door/kit/serial/serial_port.h"
#include "door/kit/startup/door_state.h"
#include "door/kit/startup/kit_reset.h"
#include "pc/host/machine/machine.h"

namespace fuzz {

inline std::string& scratch() {
    static std::string dir;
    return dir;
}

inline void power_on_once() {
    if (!scratch().empty()) return;
    // In memory where there is such a place: the message save forces every copy to the disk.
    std::string pattern = std::filesystem::is_directory("/dev/shm") ? "/dev/shm" : "/tmp";
    pattern += "/quillo-fuzz-XXXXXX";
    const char* made = ::mkdtemp(pattern.data());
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

// Empties drive C:, so that no input sees a file an earlier one left.
inline void clear_scratch() {
    for (const auto& entry : std::filesystem::directory_iterator(scratch()))
        std::filesystem::remove_all(entry.path());
}

enum class Caller { Local, Remote };
inline constexpr int32_t REMOTE_SPEED = 38400;

// What the caller's line carries besides his bytes.
struct LineOptions {
    bool telnet = false;
    bool utf8 = false;
    pc::host::LineWrap wrap = pc::host::LineWrap::Ask;
    int columns = 0;
};

// A visit as door_init leaves it, on a machine powered on afresh (virtual clock, headless
// console, COM1 on an in-memory line, an empty drive C:): the screen set up, the visit starting
// now with more time than any input can use, so that no limit ends the program. A remote
// caller is on COM1 with the carrier up; what the door sent so far is taken off the line. The
// line may be set for a caller's terminal of another wrap rule or width.
inline pc::host::MemoryLine start_visit(Caller caller, LineOptions options = {}) {
    power_on_once();
    clear_scratch();
    door_state = DoorState{};
    door_kit_reset_for_tests();
    pc::host::Config config = pc::host::test_config(scratch());
    config.com[0].kind = pc::host::LineKind::Memory;
    config.com[0].telnet = options.telnet;
    config.com[0].utf8 = options.utf8;
    config.com[0].wrap = options.wrap;
    config.com[0].columns = options.columns;
    pc::host::power_on(config);
    screen_init();
    cursor_goto(1, 1);
    TimeOfDay now;
    door_time_of_day(&now);
    door_state.entry_hour = now.hour;
    door_state.entry_minute = now.minute;
    door_state.entry_second = now.second;
    door_state.time_left = 1000;
    pc::host::MemoryLine line = pc::host::memory_line(1);
    if (caller == Caller::Remote) {
        line.set_carrier(true);
        door_state.com_port = 1;
        door_state.connect_speed = REMOTE_SPEED;
        com_open(1);
        if (door_state.port_open != 1) std::abort();
        com_configure(REMOTE_SPEED, 8, 0, 1);
        line.take_received();
    }
    return line;
}

// Keys at the sysop's keyboard, one for each pause the input could ask for (a pause waits for a
// key, and a wait with none would end the visit after the idle limit).
inline void press_keys_for_pauses(std::size_t pauses) {
    for (std::size_t i = 0; i < pauses; ++i) pc::host::press_key(0x3920);   // Space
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
