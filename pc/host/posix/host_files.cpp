// The host's files on a POSIX system.
#include <cerrno>
#include <cstdio>
#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include "pc/host/os/host_os.h"

namespace pc::host::os {

// lstat does not follow a link, so a dangling symbolic link counts as existing, while path_kind
// reports None for it.
bool path_exists(const std::string& path) {
    struct stat st {};
    return lstat(path.c_str(), &st) == 0;
}

bool is_directory(const std::string& path) {
    struct stat st {};
    return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// Names are appended in the order readdir gives them, unsorted, and what names already held stays.
// An empty directory returns true.
bool list_directory(const std::string& dir, std::vector<std::string>& names) {
    DIR* d = opendir(dir.c_str());
    if (!d) return false;
    while (dirent* e = readdir(d)) {
        std::string name = e->d_name;
        if (name != "." && name != "..") names.push_back(std::move(name));
    }
    closedir(d);
    return true;
}

PathKind path_kind(const std::string& path) {
    struct stat st {};
    if (stat(path.c_str(), &st) != 0) return PathKind::None;
    if (S_ISREG(st.st_mode)) return PathKind::File;
    return S_ISDIR(st.st_mode) ? PathKind::Directory : PathKind::Other;
}

// Returns 0 or an errno value. A link to a directory is itself removed, since lstat sees the link;
// a real directory gives EISDIR.
int delete_file(const std::string& path) {
    struct stat st {};
    if (lstat(path.c_str(), &st) != 0) return errno;
    if (S_ISDIR(st.st_mode)) return EISDIR;
    return unlink(path.c_str()) == 0 ? 0 : errno;
}

// Returns 0 or an errno value; an existing file at the target is replaced, as rename does on
// POSIX.
int rename_path(const std::string& from, const std::string& to) {
    struct stat st {};
    if (lstat(from.c_str(), &st) != 0) return errno;
    return std::rename(from.c_str(), to.c_str()) == 0 ? 0 : errno;
}

int write_through(int host_file) { return fsync(host_file) == 0 ? 0 : errno; }

const char* null_device() { return "/dev/null"; }

}  // namespace pc::host::os
