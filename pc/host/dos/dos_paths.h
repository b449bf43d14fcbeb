// DOS paths on the host file system: drive letters mapped to host directories, "\" and "/"
// both separators, names matched without regard to case when there is no exact match.
#pragma once
#include <string>
#include <string_view>
#include <vector>

namespace pc::host {

class DosDrives {
public:
    // roots: host directory of each drive ("" = no such drive), absolute.
    void reset(const std::string (&roots)[26], int current_drive, std::string_view current_dir);

    int current_drive() const { return current_; }
    bool set_current_drive(int drive);
    bool drive_exists(int drive) const { return drive >= 0 && drive < 26 && !roots_[drive].empty(); }
    const std::string& root(int drive) const { return roots_[drive]; }
    // The current directory of a drive as DOS writes it: "BBS\QUILLO", "" at the root.
    std::string directory(int drive) const;
    // The host directory the current directory of the current drive is.
    std::string current_host_directory() const;

    // The host path of a DOS path. A component that does not exist is kept as written (so
    // that it can be created); one that exists in another letter case takes the host's name.
    // Returns false with errno set (ENOENT for a drive that is not there).
    bool resolve(std::string_view dos_path, std::string& host_path) const;
    // Changes the current directory of the path's drive. 0, or an errno value.
    int change_directory(std::string_view dos_path);

private:
    struct Parsed {
        int drive;
        std::vector<std::string> components;  // host names from the drive root
    };
    bool parse(std::string_view dos_path, Parsed& out) const;
    std::string host_path_of(const Parsed& p) const;

    std::string roots_[26];
    std::vector<std::string> cwd_[26];
    int current_ = 2;
};

// The host directory entry of dir matching name: the exact name when it exists, else the
// first (in byte order) that equals it without regard to case; "" when none does.
std::string match_name(const std::string& dir, const std::string& name);

}  // namespace pc::host
