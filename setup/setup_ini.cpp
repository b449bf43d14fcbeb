#include "setup/setup_ini.h"

#include <cerrno>
#include <cstdio>
#include <memory>
#include <string_view>
#include <vector>

SetupIni setup_ini;
std::string setup_ini_path = setup_ini_name;
std::string setup_program_dir;

namespace {

struct FileCloser {
    void operator()(std::FILE* file) const { std::fclose(file); }
};

}  // namespace

std::vector<std::string> setup_ini_places(const std::string& program_dir) {
    std::vector<std::string> places{setup_ini_name};
    if (!program_dir.empty()) {
        places.push_back(program_dir + "/" + setup_ini_name);
        places.push_back(program_dir + "/../share/quillo/" + setup_ini_name);
    }
    places.push_back(std::string("/usr/share/quillo/") + setup_ini_name);
    return places;
}

std::string find_setup_ini(const std::vector<std::string>& places) {
    for (const std::string& place : places) {
        // Anything there but a missing file is the one to read: a broken copy in the door's
        // directory is reported, not passed over for another.
        std::unique_ptr<std::FILE, FileCloser> file(std::fopen(place.c_str(), "rb"));
        if (file || (errno != ENOENT && errno != ENOTDIR)) return place;
    }
    return setup_ini_name;
}

SetupIniStatus load_setup_ini(const std::string& path, SetupIni& out) {
    std::unique_ptr<std::FILE, FileCloser> file(std::fopen(path.c_str(), "rb"));
    if (!file) return errno == ENOENT ? SetupIniStatus::missing : SetupIniStatus::corrupt;

    // Five lines of at most 79 characters: anything past a few kilobytes is not such a file.
    std::string text(8192, '\0');
    std::size_t got = std::fread(text.data(), 1, text.size(), file.get());
    if (std::ferror(file.get())) return SetupIniStatus::corrupt;
    text.resize(got);
    // A DOS text file may end with Ctrl-Z.
    if (auto end = text.find('\x1A'); end != std::string::npos) text.resize(end);

    std::vector<std::string> lines;
    std::string_view rest(text);
    while (!rest.empty() && lines.size() < 5) {
        std::size_t end = rest.find('\n');
        std::string_view line = rest.substr(0, end);
        rest = end == std::string_view::npos ? std::string_view{} : rest.substr(end + 1);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        if (line.size() > setup_ini_line_limit) return SetupIniStatus::corrupt;
        lines.emplace_back(line);
    }
    if (lines.size() < 5 || lines[0] != setup_ini_header) return SetupIniStatus::corrupt;
    out = SetupIni{lines[1], lines[2], lines[3], lines[4]};
    return SetupIniStatus::ok;
}
