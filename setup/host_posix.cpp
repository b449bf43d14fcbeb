// nrvsetup's needs of a POSIX system: Linux, and DOS through DJGPP's POSIX layer.
#include <cerrno>
#include <climits>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>

#include "setup/host_system.h"
#include "setup/setup_files.h"

namespace {

#if defined(__DJGPP__)
constexpr char USAGE[] =
    "Usage: NRVSETUP\n"
    "The sysop's setup program of the Quillo door, run in the door's directory: it writes\n"
    "QUILLO.CFG, resets QUILLO.DAT and writes the batch file that starts the door. It reads\n"
    "NRVSETUP.INI from that directory, else from the one NRVSETUP.EXE is in.\n"
    "\n"
    "  --help     show this text\n"
    "  --version  show the version\n";
#else
constexpr char USAGE[] =
    "Usage: nrvsetup\n"
    "The sysop's setup program of the Quillo door, run at a terminal in the door's directory:\n"
    "it writes quillo.cfg, resets quillo.dat and writes the script that starts the door there.\n"
    "It reads nrvsetup.ini from that directory, beside the program, or the installed copy\n"
    "(../share/quillo beside the program, /usr/share/quillo). See nrvsetup(1).\n"
    "\n"
    "  --help     show this text\n"
    "  --version  show the version\n";
#endif

std::string system_reason(int error) { return std::strerror(error); }

mode_t current_umask() {
    mode_t mask = umask(0);
    umask(mask);
    return mask;
}

}  // namespace

const char* nrvsetup_usage() { return USAGE; }

std::string program_directory([[maybe_unused]] const char* argv0) {
#if defined(__DJGPP__)
    // DOS hands a program its whole path (DJGPP writes it with forward slashes).
    std::string dir = argv0 != nullptr ? argv0 : "";
    std::size_t slash = dir.find_last_of("/\\");
    return slash == std::string::npos ? "" : dir.substr(0, slash);
#else
    char path[PATH_MAX];
    ssize_t n = readlink("/proc/self/exe", path, sizeof path - 1);
    if (n <= 0) return "";
    std::string dir(path, static_cast<std::size_t>(n));
    std::size_t slash = dir.rfind('/');
    return slash == std::string::npos ? "" : dir.substr(0, slash);
#endif
}

StartFileText start_file_for(const std::string& path, StartFile start,
                             const std::string& installed_dir) {
    // A DOS batch file cannot start anything here: other names get the same steps as a script.
    if (is_batch_file_name(path)) return {batch_file_text(start), false, ""};
    start.program_file =
        door_program_to_start(start.program_dir, start.program_file, installed_dir);
    return {shell_script_text(start), true,
            "Wrote a shell script, made executable (a .bat name gives a DOS batch file)."};
}

std::string door_program_to_start(const std::string& program_dir, const std::string& program_file,
                                  const std::string& installed_dir) {
    if (program_file.find('/') != std::string::npos) return program_file;
    if (access((program_dir + "/" + program_file).c_str(), F_OK) == 0) return program_file;
    if (installed_dir.empty()) return program_file;
    std::string installed = installed_dir + "/" + program_file;
    return access(installed.c_str(), X_OK) == 0 ? installed : program_file;
}

std::string replace_file(const std::string& path, std::string_view text, bool executable) {
    namespace fs = std::filesystem;
    if (path.empty()) return system_reason(ENOENT);
    // Through a symbolic link the file it names is replaced, not the link.
    fs::path target(path);
    struct stat link {};
    if (::lstat(path.c_str(), &link) == 0 && S_ISLNK(link.st_mode)) {
        std::error_code error;
        target = fs::weakly_canonical(path, error);
        if (error) return error.message();
    }

    mode_t mode = (executable ? 0777 : 0666) & ~current_umask();
    struct stat existing {};
    if (::stat(target.c_str(), &existing) == 0) {
        if (S_ISDIR(existing.st_mode)) return system_reason(EISDIR);
        if (::access(target.c_str(), W_OK) != 0) return system_reason(errno);
        mode = existing.st_mode & 07777;
        if (executable) mode |= (mode & 0444) >> 2;
    } else if (errno != ENOENT) {
        return system_reason(errno);
    }

    fs::path dir = target.parent_path().empty() ? fs::path(".") : target.parent_path();
#if defined(__DJGPP__)
    // DOS names have eight characters and one dot: a hidden-style name would be refused.
    std::string temp = (dir / "NRVXXXXX").string();
#else
    std::string temp = (dir / ("." + target.filename().string() + ".XXXXXX")).string();
#endif
    int fd = ::mkstemp(temp.data());
    if (fd < 0) return system_reason(errno);

    int failure = 0;
#if defined(__DJGPP__)
    (void)mode;  // DOS files have no permission bits to carry over (fchmod is ENOSYS there)
#else
    if (::fchmod(fd, mode) != 0) failure = errno;
#endif
    std::string_view rest = text;
    while (failure == 0 && !rest.empty()) {
        ssize_t written = ::write(fd, rest.data(), rest.size());
        if (written < 0 && errno == EINTR) continue;
        if (written <= 0) {
            failure = written < 0 ? errno : EIO;
        } else {
            rest.remove_prefix(static_cast<std::size_t>(written));
        }
    }
    if (failure == 0 && ::fsync(fd) != 0) failure = errno;
    if (::close(fd) != 0 && failure == 0) failure = errno;
    if (failure == 0 && ::rename(temp.c_str(), target.c_str()) != 0) failure = errno;
    if (failure != 0) {
        ::unlink(temp.c_str());
        return system_reason(failure);
    }
    return "";
}

DeleteResult delete_file(const std::string& path, std::string& reason) {
    if (::unlink(path.c_str()) == 0) return DeleteResult::Deleted;
    if (errno == ENOENT || errno == ENOTDIR) return DeleteResult::Missing;
    reason = system_reason(errno);
    return DeleteResult::Failed;
}
