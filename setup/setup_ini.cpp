#include "setup/setup_ini.h"

#include <cerrno>
#include <cstdio>
#include <memory>
#include <string_view>
#include <vector>

SetupIni setup_ini;
std::string setup_ini_path = SETUP_INI_NAME;
std::string setup_program_dir;

namespace {

struct FileCloser {
    void operator()(std::FILE* file) const { std::fclose(file); }
};

}  // namespace

std::vector<std::string> setup_ini_places(const std::string& program_dir) {
    std::vector<std::string> places{SETUP_INI_NAME};
    if (!program_dir.empty()) {
        places.push_back(program_dir + "/" + SETUP_INI_NAME);
        places.push_back(program_dir + "/../share/quillo/" + SETUP_INI_NAME);
    }
    places.push_back(std::string("/usr/share/quillo/") + SETUP_INI_NAME);
    return places;
}

std::string find_setup_ini(const std::vector<std::string>& places) {
    for (const std::string& place : places) {
        // Anything there but a missing file is the one to read: a broken copy in the door's
        // directory is reported, not passed over for another.
        std::unique_ptr<std::FILE, FileCloser> file(std::fopen(place.c_str(), "rb"));
        if (file || (errno != ENOENT && errno != ENOTDIR)) return place;
    }
    return SETUP_INI_NAME;
}

SetupIniStatus load_setup_ini(const std::string& path, SetupIni& out) {
    std::unique_ptr<std::FILE, FileCloser> file(std::fopen(path.c_str(), "rb"));
    if (!file) return errno == ENOENT ? SetupIniStatus::Missing : SetupIniStatus::Corrupt;

    // Five lines of at most 79 characters: anything past a few kilobytes is not such a file.
    std::string text(8192, '\0');
    std::size_t got = std::fread(text.data(), 1, text.size(), file.get());
    if (std::ferror(file.get())) return SetupIniStatus::Corrupt;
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
        if (line.size() > SETUP_INI_LINE_LIMIT) return SetupIniStatus::Corrupt;
        lines.emplace_back(line);
    }
    if (lines.size() < 5 || lines[0] != SETUP_INI_HEADER) return SetupIniStatus::Corrupt;
    out = SetupIni{lines[1], lines[2], lines[3], lines[4]};
    return SetupIniStatus::Ok;
}
