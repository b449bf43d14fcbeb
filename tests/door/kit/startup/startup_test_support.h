// What the start-up tests share: a command line the kit may change in place, and drop files
// written as a board writes them (lines ended by CR LF).
#pragma once
#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "door/kit/startup/door_state.h"
#include "tests/support/kit_fixture.h"

// Argument strings the kit upper-cases in place, like a real argv.
class CommandLine {
public:
    CommandLine(std::initializer_list<std::string> args) : storage_(args) {
        for (std::string& arg : storage_) pointers_.push_back(arg.data());
        pointers_.push_back(nullptr);
    }
    void install() {
        door_state.arg_count = static_cast<int16_t>(storage_.size());
        door_state.arg_vector = pointers_.data();
    }
    const std::string& operator[](std::size_t i) const { return storage_[i]; }

private:
    std::vector<std::string> storage_;
    std::vector<char*> pointers_;
};

// Lines as DOS writes them, each ended by CR LF.
inline std::string dos_lines(const std::vector<std::string>& lines) {
    std::string text;
    for (const std::string& line : lines) text += line + "\r\n";
    return text;
}

// Every caller and line field a reader may set, in one comparable text.
inline std::string caller_and_line(const DoorState& s) {
    std::string text;
    auto add = [&](const char* name, const std::string& value) {
        text += std::string(name) + "=" + value + "\n";
    };
    add("user_name", s.user_name);
    add("user_alias", s.user_alias);
    add("user_location", s.user_location);
    add("user_phone", s.user_phone);
    add("security_level", std::to_string(s.security_level));
    add("time_left", std::to_string(s.time_left));
    add("node_number", std::to_string(s.node_number));
    add("ansi_enabled", std::to_string(s.ansi_enabled));
    add("error_correcting", std::to_string(s.error_correcting));
    add("com_port", std::to_string(s.com_port));
    add("connect_speed", std::to_string(s.connect_speed));
    return text;
}

// Root opens any file whatever its mode, so a test makes an open fail by leaving the process
// no free descriptor (in a death-test child); the existence test needs none.
inline void leave_no_descriptor_free() {
    int lowest_free = ::open("/dev/null", O_RDONLY);
    ::close(lowest_free);
    rlimit limit{};
    ::getrlimit(RLIMIT_NOFILE, &limit);
    limit.rlim_cur = static_cast<rlim_t>(lowest_free);
    ::setrlimit(RLIMIT_NOFILE, &limit);
}
