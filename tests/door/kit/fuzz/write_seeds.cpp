// Writes one seed per fuzz target into DIR/fuzz_<format>/: the boards' sample files of the tests,
// a configuration file, and a PCBOARD.SYS with USERS, so that fuzzing starts from whole files.
//   write_seeds DIR
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/door/kit/startup/drop_file_samples.h"

namespace {

void put(const std::string& dir, const std::string& bytes) {
    std::filesystem::create_directories(dir);
    std::FILE* file = std::fopen((dir + "/sample").c_str(), "wb");
    if (file == nullptr) return;
    std::fwrite(bytes.data(), 1, bytes.size(), file);
    std::fclose(file);
}

std::string dos_lines(const std::vector<std::string>& lines) {
    std::string text;
    for (const std::string& line : lines) text += line + "\r\n";
    return text;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fputs("usage: write_seeds DIR\n", stderr);
        return 2;
    }
    const std::string root = argv[1];
    put(root + "/fuzz_door_sys", dos_lines(sample_door_sys()));
    put(root + "/fuzz_dorinfo_def", dos_lines(sample_dorinfo_def()));
    put(root + "/fuzz_chain_txt", dos_lines(sample_chain_txt()));
    put(root + "/fuzz_tribbs_sys", dos_lines(sample_tribbs_sys()));
    put(root + "/fuzz_callinfo_bbs", dos_lines(sample_callinfo_bbs()));
    put(root + "/fuzz_sfdoors_dat", dos_lines(sample_sfdoors_dat()));
    put(root + "/fuzz_door32_sys", dos_lines(sample_door32_sys()));
    put(root + "/fuzz_config_file", "GAP\r\nc:\\bbs\r\nThe Board\r\nSam Sysop\r\n38400\r\n1\r\n");

    std::string sys(131, ' ');
    sys[11] = 'Y';
    sys.replace(18, 5, "19200");
    sys.replace(84, 25, "ANN CALLER               ");
    sys[109] = 45;
    sys[110] = 0;
    sys[111] = 3;
    sys[125] = '2';
    std::string users(400, ' ');
    users.replace(25, 24, "SPRINGFIELD, IL         ");
    users.replace(61, 13, "217-555-0134 ");
    users[107] = 110;
    // The fuzz target's first two bytes: the length of PCBOARD.SYS, low byte first.
    put(root + "/fuzz_pcboard_sys", std::string{char(sys.size() & 0xFF), char(sys.size() >> 8)} +
                                   sys + users);
    return 0;
}
