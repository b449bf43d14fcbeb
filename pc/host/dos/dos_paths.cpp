/*
 * Turns DOS paths into host paths and keeps a current directory for each of 26 drives. A path is
 * parsed into a drive and a list of components, each looked up in the host directory built from
 * those before it, and the list is then joined to the drive's root. Resolving a path and changing
 * directory share that parser, so the stored directories already carry host spellings. The drives
 * must be set by reset() first, as an empty root means there is no such drive.
 */
#include "pc/host/dos/dos_paths.h"

#include <algorithm>
#include <cerrno>

#include "pc/host/os/host_os.h"

namespace pc::host {

namespace {

// Empty parts are dropped, so leading, doubled and trailing separators leave no trace; parse()
// therefore tests for an absolute path itself.
std::vector<std::string> split(std::string_view path) {
    std::vector<std::string> parts;
    std::string part;
    for (char c : path) {
        if (c == '\\' || c == '/') {
            if (!part.empty()) parts.push_back(part);
            part.clear();
        } else {
            part.push_back(c);
        }
    }
    if (!part.empty()) parts.push_back(part);
    return parts;
}

std::string join(const std::string& root, const std::vector<std::string>& parts, std::size_t n) {
    std::string out = root;
    for (std::size_t i = 0; i < n; ++i) {
        // A root that already ends in a slash, such as "/", gets no second one.
        if (out.empty() || out.back() != '/') out.push_back('/');
        out += parts[i];
    }
    return out;
}

bool is_directory(const std::string& path) { return os::is_directory(path); }

// Equal but for the case of the letters A-Z, as DOS compares names.
bool same_name(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        char x = a[i] >= 'A' && a[i] <= 'Z' ? static_cast<char>(a[i] | 0x20) : a[i];
        char y = b[i] >= 'A' && b[i] <= 'Z' ? static_cast<char>(b[i] | 0x20) : b[i];
        if (x != y) return false;
    }
    return true;
}

}  // namespace

std::string match_name(const std::string& dir, const std::string& name) {
    std::string exact = dir == "/" ? "/" + name : dir + "/" + name;
    if (os::path_exists(exact)) return name;
    std::vector<std::string> names;
    if (!os::list_directory(dir, names)) return "";
    std::string best;
    for (const std::string& entry : names) {
        // Keeping the smallest name makes the result independent of listing order: of "Foo" and
        // "foo", "Foo" wins because 'F' sorts before 'f'.
        if (same_name(entry, name) && (best.empty() || best > entry)) best = entry;
    }
    return best;
}

void DosDrives::reset(const std::string (&roots)[26], int current_drive, std::string_view current_dir) {
    for (int i = 0; i < 26; ++i) {
        roots_[i] = roots[i];
        cwd_[i].clear();
    }
    // Drive 2 is C:. It may be missing too, hence the second check below. The current drive must
    // be set before parse(), which falls back on it.
    current_ = drive_exists(current_drive) ? current_drive : 2;
    if (drive_exists(current_)) {
        Parsed p;
        // The added backslash makes the path start at the drive's root. If it is not a directory,
        // the drive stays at its root.
        std::string absolute = "\\" + std::string(current_dir);
        if (parse(absolute, p) && is_directory(host_path_of(p))) cwd_[current_] = p.components;
    }
}

bool DosDrives::set_current_drive(int drive) {
    if (!drive_exists(drive)) return false;
    current_ = drive;
    return true;
}

std::string DosDrives::directory(int drive) const {
    std::string out;
    if (drive < 0 || drive >= 26) return out;
    for (const std::string& part : cwd_[drive]) {
        if (!out.empty()) out.push_back('\\');
        out += part;
    }
    return out;
}

std::string DosDrives::current_host_directory() const {
    if (!drive_exists(current_)) return "/";
    return join(roots_[current_], cwd_[current_], cwd_[current_].size());
}

// On failure errno is set and out is left untouched.
bool DosDrives::parse(std::string_view path, Parsed& out) const {
    int drive = current_;
    if (path.size() >= 2 && path[1] == ':' &&
        ((path[0] >= 'A' && path[0] <= 'Z') || (path[0] >= 'a' && path[0] <= 'z'))) {
        // Setting bit 0x20 lowers the letter: 'C' (0x43) becomes 'c' (0x63), giving drive 2.
        drive = (path[0] | 0x20) - 'a';
        path.remove_prefix(2);
    }
    if (!drive_exists(drive)) {
        errno = ENOENT;
        return false;
    }
    out.drive = drive;
    bool absolute = !path.empty() && (path[0] == '\\' || path[0] == '/');
    // A relative path starts from the named drive's own directory: with D: in GAMES, "D:X" becomes
    // GAMES, X.
    std::vector<std::string> parts = absolute ? std::vector<std::string>{} : cwd_[drive];
    // Each component takes the host's own spelling when it exists; ".." never climbs above
    // the drive's root.
    for (const std::string& name : split(path)) {
        if (name == ".") continue;
        if (name == "..") {
            if (!parts.empty()) parts.pop_back();
            continue;
        }
        std::string dir = join(roots_[drive], parts, parts.size());
        std::string found = match_name(dir, name);
        parts.push_back(found.empty() ? name : found);
    }
    out.components = std::move(parts);
    return true;
}

std::string DosDrives::host_path_of(const Parsed& p) const {
    return join(roots_[p.drive], p.components, p.components.size());
}

bool DosDrives::resolve(std::string_view dos_path, std::string& host_path) const {
    // Rejected here because parse() would take an empty path as the current directory.
    if (dos_path.empty()) {
        errno = ENOENT;
        return false;
    }
    Parsed p;
    if (!parse(dos_path, p)) return false;
    host_path = host_path_of(p);
    return true;
}

// Only the path's drive is affected; the current drive stays selected. On any error the old
// directory is kept.
int DosDrives::change_directory(std::string_view dos_path) {
    Parsed p;
    if (dos_path.empty() || !parse(dos_path, p)) return ENOENT;
    if (!is_directory(host_path_of(p))) return ENOENT;
    cwd_[p.drive] = p.components;
    return 0;
}

}  // namespace pc::host
