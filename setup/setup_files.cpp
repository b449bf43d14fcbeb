#include "setup/setup_files.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>

namespace {

std::string dos_line(std::string_view text) { return std::string(text) + "\r\n"; }

// A value as one shell word: kept as it is when it has nothing the shell would act on.
std::string shell_word(std::string_view value) {
    constexpr std::string_view PLAIN =
        "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789_./-+,:@%=";
    if (!value.empty() && value.find_first_not_of(PLAIN) == std::string_view::npos) {
        return std::string(value);
    }
    std::string word = "'";
    for (char c : value) {
        if (c == '\'') {
            word += "'\\''";
        } else {
            word += c;
        }
    }
    return word + "'";
}

std::string system_reason(int error) { return std::strerror(error); }

mode_t current_umask() {
    mode_t mask = umask(0);
    umask(mask);
    return mask;
}

}  // namespace

std::string door_config_text(const DoorConfig& config) {
    return dos_line(config.keyword) + dos_line(config.drop_file_dir) + dos_line(config.bbs_name) +
           dos_line(config.sysop_name) + dos_line(config.locked_rate);
}

bool is_batch_file_name(std::string_view path) {
    if (path.size() < 4) return false;
    std::string_view end = path.substr(path.size() - 4);
    return end[0] == '.' && (end[1] | 0x20) == 'b' && (end[2] | 0x20) == 'a' &&
           (end[3] | 0x20) == 't';
}

std::string batch_file_text(const StartFile& start) {
    return dos_line("@echo off") + dos_line("cd " + start.program_dir) +
           dos_line(start.program_file + " " + start.config_file + " %1") +
           dos_line("cd " + start.bbs_dir);
}

std::string shell_script_text(const StartFile& start) {
    // A bare name would be looked up along PATH: the door is the one in the program directory.
    std::string program = start.program_file.find('/') == std::string::npos
                              ? "./" + shell_word(start.program_file)
                              : shell_word(start.program_file);
    return "#!/bin/sh\n"
           "cd " + shell_word(start.program_dir) + "\n" +
           program + " " + shell_word(start.config_file) + " ${1+\"$1\"}\n"
           "cd " + shell_word(start.bbs_dir) + "\n";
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
