// The command line that starts a program of this build on this machine. A program built for
// another processor (the aarch64 build, its tests run under qemu-aarch64) is started through
// the build's emulator; the host's own programs (/bin/sh, dpkg-deb) and scripts as they are.
#pragma once

#include <string>
#include <vector>

namespace test_support {

// argv for execv: the emulator's words first when the program needs them, then the program
// and its arguments.
std::vector<std::string> program_command(const std::string& program,
                                         const std::vector<std::string>& args);

// The emulator's words, empty when the build runs natively.
const std::vector<std::string>& build_emulator();

// Whether the file is an ELF program for the same machine as the running one (read from the
// ELF header, in the file's own byte order). False for a script or an unreadable file.
bool same_machine_program(const std::string& path);

// Puts a name for the program at `at` that a shell can run, as a board's scripts do: a link
// to it, or (when it needs the emulator) a two-line script that starts it through the
// emulator, passing its arguments on. False when the name cannot be made.
bool place_program(const std::string& program, const std::string& at);

// In a forked child: starts the program (through the emulator when it needs one), or ends
// the child with 127.
[[noreturn]] void exec_program(const std::string& program, const std::vector<std::string>& args);

}  // namespace test_support
