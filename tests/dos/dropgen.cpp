// Writes the sample drop files the kit's own tests read (one of each family, for a caller on
// COM2 at 19200 bit/s) into a directory, as DOS text. DROPGEN C:\BBS\ names the directory.
#include <cstdio>
#include <string>
#include <vector>

#include "tests/door/kit/startup/drop_file_samples.h"

namespace {

bool write(const std::string& path, const std::vector<std::string>& lines) {
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr) return false;
    for (const std::string& line : lines) std::fprintf(file, "%s\r\n", line.c_str());
    return std::fclose(file) == 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fputs("usage: DROPGEN directory\\\n", stderr);
        return 2;
    }
    const std::string dir = argv[1];
    const struct {
        const char* name;
        std::vector<std::string> lines;
    } files[] = {
        {"DOOR.SYS", sample_door_sys()},         {"DORINFO1.DEF", sample_dorinfo_def()},
        {"CHAIN.TXT", sample_chain_txt()},       {"TRIBBS.SYS", sample_tribbs_sys()},
        {"CALLINFO.BBS", sample_callinfo_bbs()}, {"SFDOORS.DAT", sample_sfdoors_dat()},
        {"DOOR32.SYS", sample_door32_sys()},
    };
    for (const auto& file : files) {
        if (!write(dir + file.name, file.lines)) {
            std::fprintf(stderr, "cannot write %s%s\n", dir.c_str(), file.name);
            return 1;
        }
    }
    return 0;
}
