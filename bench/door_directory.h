// What a board leaves for a benchmark's visit: the door's configuration and a DOOR.SYS for one
// remote caller on COM1, in a directory that stands for drive C:.
#pragma once
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace bench {

inline void write_file(const std::filesystem::path& file, const std::string& bytes) {
    std::ofstream out(file, std::ios::binary);
    out << bytes;
}

inline void write_door_directory(const std::filesystem::path& dir, int speed) {
    std::filesystem::create_directories(dir / "BBS");
    write_file(dir / "quillo.cfg", "GAP\r\nC:\\BBS\r\nQuillo Bench Board\r\nThe Sysop\r\n\r\n0\r\n");
    std::vector<std::string> lines(36, "0");
    lines[0] = "COM1:";
    lines[1] = std::to_string(speed);
    lines[9] = "Bench Caller";
    lines[18] = "60";
    lines[19] = "GR";
    lines[35] = "Bench";
    std::string sys;
    for (const std::string& line : lines) sys += line + "\r\n";
    write_file(dir / "BBS" / "DOOR.SYS", sys);
}

}  // namespace bench
