#include "setup/setup_files.h"

namespace {

std::string dos_line(std::string_view text) { return std::string(text) + "\r\n"; }

// A value as one shell word: kept as it is when it has nothing the shell would act on.
std::string shell_word(std::string_view value) {
    constexpr std::string_view PLAIN =
        "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789_./-+,:@%=";
    if (!value.empty() && value.find_first_not_of(PLAIN) == std::string_view::npos) {
        return std::string(value);
    }
    std::string word = "'";
    for (char c : value) {
        if (c == '\'') {
            word += "'\\''";
        } else {
            word += c;
        }
    }
    return word + "'";
}

// A name as one word of a command prompt's line.
std::string command_word(const std::string& name) {
    return name.find_first_of(" &()^;,=") == std::string::npos ? name : "\"" + name + "\"";
}

}  // namespace

std::string door_config_text(const DoorConfig& config) {
    return dos_line(config.keyword) + dos_line(config.drop_file_dir) + dos_line(config.bbs_name) +
           dos_line(config.sysop_name) + dos_line(config.locked_rate);
}

bool is_batch_file_name(std::string_view path) {
    if (path.size() < 4) return false;
    std::string_view end = path.substr(path.size() - 4);
    return end[0] == '.' && (end[1] | 0x20) == 'b' && (end[2] | 0x20) == 'a' &&
           (end[3] | 0x20) == 't';
}

std::string batch_file_text(const StartFile& start) {
    return dos_line("@echo off") + dos_line("cd " + start.program_dir) +
           dos_line(start.program_file + " " + start.config_file + " %1") +
           dos_line("cd " + start.bbs_dir);
}

std::string windows_batch_file_text(const StartFile& start) {
    return dos_line("@echo off") + dos_line("cd /d " + command_word(start.program_dir)) +
           dos_line(command_word(start.program_file) + " " + command_word(start.config_file) +
                    " %1") +
           dos_line("cd /d " + command_word(start.bbs_dir));
}

std::string shell_script_text(const StartFile& start) {
    // A bare name would be looked up along PATH: the door is the one in the program directory.
    std::string program = start.program_file.find('/') == std::string::npos
                              ? "./" + shell_word(start.program_file)
                              : shell_word(start.program_file);
    return "#!/bin/sh\n"
           "cd " + shell_word(start.program_dir) + "\n" +
           program + " " + shell_word(start.config_file) + " ${1+\"$1\"}\n"
           "cd " + shell_word(start.bbs_dir) + "\n";
}
