#include "tests/support/built_program.h"

#include <cstdint>
#include <cstdio>
#include <sys/stat.h>
#include <unistd.h>

namespace test_support {

namespace {

// The machine field of an ELF header: 16 bits at offset 18, in the byte order that byte 5
// names (1 little-endian, 2 big-endian). -1 when the file is no ELF file.
int elf_machine(const char* path) {
    std::FILE* file = std::fopen(path, "rb");
    if (file == nullptr) return -1;
    unsigned char header[20];
    std::size_t got = std::fread(header, 1, sizeof header, file);
    std::fclose(file);
    if (got != sizeof header || header[0] != 0x7F || header[1] != 'E' || header[2] != 'L' ||
        header[3] != 'F')
        return -1;
    if (header[5] == 1) return header[18] | header[19] << 8;
    if (header[5] == 2) return header[18] << 8 | header[19];
    return -1;
}

}  // namespace

const std::vector<std::string>& build_emulator() {
    static const std::vector<std::string> emulator{
#include "build_emulator.inc"
    };
    return emulator;
}

bool same_machine_program(const std::string& path) {
    // Under a user-mode emulator /proc/self/exe is the emulated program, not the emulator.
    static const int own = elf_machine("/proc/self/exe");
    int machine = elf_machine(path.c_str());
    return machine >= 0 && machine == own;
}

std::vector<std::string> program_command(const std::string& program,
                                         const std::vector<std::string>& args) {
    std::vector<std::string> command;
    // The host cannot start a program of the emulated machine by itself (no binfmt handler
    // is assumed), so the emulator goes in front; host programs run as they are.
    if (!build_emulator().empty() && same_machine_program(program)) command = build_emulator();
    command.push_back(program);
    command.insert(command.end(), args.begin(), args.end());
    return command;
}

bool place_program(const std::string& program, const std::string& at) {
    std::vector<std::string> command = program_command(program, {});
    if (command.size() == 1) return symlink(program.c_str(), at.c_str()) == 0;
    std::string script = "#!/bin/sh\nexec";
    for (const std::string& word : command) {
        script += " '";
        for (char c : word) script += c == '\'' ? std::string("'\\''") : std::string(1, c);
        script += "'";
    }
    script += " \"$@\"\n";
    std::FILE* file = std::fopen(at.c_str(), "wx");
    if (file == nullptr) return false;
    bool written = std::fputs(script.c_str(), file) >= 0;
    written = std::fclose(file) == 0 && written;
    return written && chmod(at.c_str(), 0755) == 0;
}

void exec_program(const std::string& program, const std::vector<std::string>& args) {
    std::vector<std::string> command = program_command(program, args);
    std::vector<char*> argv;
    for (std::string& word : command) argv.push_back(word.data());
    argv.push_back(nullptr);
    execvp(argv[0], argv.data());
    _exit(127);
}

}  // namespace test_support
