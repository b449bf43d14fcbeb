// nrvsetup.ini, the settings that make nrvsetup the setup program of one door: five lines, the
// header "[NRV Setup INI]", a title, the door's configuration file, program and message file.
#pragma once

#include <string>
#include <vector>

struct SetupIni {
    std::string ini_title;
    std::string ini_config_file;
    std::string ini_program_file;
    std::string ini_data_file;
};

// The settings of this run, filled by read_setup_ini.
extern SetupIni setup_ini;

enum class SetupIniStatus {
    Ok,
    Missing,  // no such file
    Corrupt,  // unreadable, wrong header, fewer than five lines or a line over 79 characters
};

constexpr const char* SETUP_INI_NAME = "nrvsetup.ini";
constexpr const char* SETUP_INI_HEADER = "[NRV Setup INI]";
constexpr std::size_t SETUP_INI_LINE_LIMIT = 79;

// The settings file of this run: the first of the places below that has one, or else the
// current directory's (which then reads as missing). read_setup_ini reads it.
extern std::string setup_ini_path;

// The directory the running nrvsetup lies in ("" when unknown): its installed door is there.
extern std::string setup_program_dir;

// Where nrvsetup looks for its settings, in order: the current directory (a door's own copy),
// beside the program, the installed copy under the program's ../share/quillo, and the
// system's /usr/share/quillo. program_dir empty: only the current directory and the system's.
std::vector<std::string> setup_ini_places(const std::string& program_dir);
std::string find_setup_ini(const std::vector<std::string>& places);

// Reads a settings file into `out`; `out` is changed only when the file is good.
SetupIniStatus load_setup_ini(const std::string& path, SetupIni& out);
