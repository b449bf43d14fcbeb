// DOS's files, directories, environment and child programs through DJGPP's C library, which
// speaks DOS paths and text mode itself.
#include <dir.h>
#include <dos.h>
#include <dpmi.h>
#include <fcntl.h>
#include <go32.h>
#include <io.h>
#include <process.h>
#include <sys/movedata.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "pc/dos.h"

namespace pc {
namespace {

constexpr int DEVICE_INFO_DEVICE = 0x80;  // the handle is a device, not a file
constexpr int DEVICE_INFO_NUL = 0x04;     // the device is NUL

struct OpenMode {
    int flags = 0;
    char stdio[4] = {};  // the mode fdopen takes: r, w or a, then + and b as asked
};

bool parse_mode(const char* mode, OpenMode& out) {
    int access = 0;
    bool plus = false, binary = false, exclusive = false;
    switch (mode[0]) {
    case 'r': access = 0; break;
    case 'w': access = O_CREAT | O_TRUNC; break;
    case 'a': access = O_CREAT | O_APPEND; break;
    default: return false;
    }
    for (const char* c = mode + 1; *c != '\0'; ++c) {
        if (*c == '+') plus = true;
        else if (*c == 'b') binary = true;
        else if (*c == 'x') exclusive = true;
        else if (*c != 't') return false;
    }
    if (exclusive && mode[0] == 'r') return false;
    const int direction = plus ? O_RDWR : mode[0] == 'r' ? O_RDONLY : O_WRONLY;
    out.flags = access | direction | (exclusive ? O_EXCL : 0) | (binary ? O_BINARY : O_TEXT);
    int n = 0;
    out.stdio[n++] = mode[0];
    if (plus) out.stdio[n++] = '+';
    out.stdio[n++] = binary ? 'b' : 't';
    return true;
}

}  // namespace

std::FILE* fopen(const char* dos_path, const char* mode) {
    OpenMode open_mode;
    if (dos_path == nullptr || mode == nullptr || !parse_mode(mode, open_mode)) {
        errno = EINVAL;
        return nullptr;
    }
    struct stat info {};
    if (::stat(dos_path, &info) == 0 && S_ISDIR(info.st_mode)) {
        errno = EACCES;
        return nullptr;
    }
    const int fd = ::open(dos_path, open_mode.flags, S_IRUSR | S_IWUSR);
    if (fd < 0) return nullptr;
    // DOS opens a device by its name anywhere (CON, AUX, COM1, PRN): only NUL may be one.
    const int device = _get_dev_info(fd);
    if (device != -1 && (device & DEVICE_INFO_DEVICE) && !(device & DEVICE_INFO_NUL)) {
        ::close(fd);
        errno = EACCES;
        return nullptr;
    }
    std::FILE* file = ::fdopen(fd, open_mode.stdio);
    if (file == nullptr) {
        const int error = errno;
        ::close(fd);
        errno = error;
    }
    return file;
}

int commit(std::FILE* file) {
    if (std::fflush(file) != 0) return errno != 0 ? errno : EIO;
    if (::fsync(fileno(file)) != 0) return errno != 0 ? errno : EIO;
    return 0;
}

bool file_exists(const char* dos_path) {
    struct stat info {};
    return ::stat(dos_path, &info) == 0 && S_ISREG(info.st_mode);
}

// DOS's get attributes: anything of that name, a directory or a device included.
bool path_exists(const char* dos_path) {
    unsigned int attributes = 0;
    return _dos_getfileattr(dos_path, &attributes) == 0;
}

bool directory_exists(const char* dos_path) {
    struct stat info {};
    return ::stat(dos_path, &info) == 0 && S_ISDIR(info.st_mode);
}

int remove(const char* dos_path) {
    if (::unlink(dos_path) == 0) return 0;
    return errno != 0 ? errno : EACCES;
}

// DOS renames only onto a free name: the destination goes first. Between the two steps the
// new file is whole under its own name.
int rename(const char* from_dos_path, const char* to_dos_path) {
    if (::rename(from_dos_path, to_dos_path) == 0) return 0;
    return errno != 0 ? errno : EACCES;
}

int get_drive() {
    unsigned int drive = 0;
    _dos_getdrive(&drive);  // 1 = A:
    return static_cast<int>(drive) - 1;
}

void set_drive(int drive) {
    unsigned int drives = 0;
    _dos_setdrive(static_cast<unsigned int>(drive + 1), &drives);
}

// DOS's own form (function 47h into the transfer buffer): no drive, no leading backslash, in
// DOS's case and separators, where the C library would write "c:/bbs".
void get_directory(char* buffer, std::size_t size) {
    if (size == 0) return;
    buffer[0] = '\0';
    char directory[64] = {};
    __dpmi_regs r{};
    r.h.ah = 0x47;
    r.h.dl = 0;  // the current drive
    r.x.ds = static_cast<unsigned short>(__tb >> 4);
    r.x.si = static_cast<unsigned short>(__tb & 0x0F);
    __dpmi_int(0x21, &r);
    if (r.x.flags & 1) return;
    dosmemget(__tb, sizeof directory, directory);
    directory[sizeof directory - 1] = '\0';
    std::strncpy(buffer, directory, size - 1);
    buffer[size - 1] = '\0';
}

int change_directory(const char* dos_path) {
    if (::chdir(dos_path) == 0) return 0;
    return errno != 0 ? errno : ENOENT;
}

const char* getenv(const char* name) { return std::getenv(name); }

namespace {

std::vector<std::string> words(const char* text) {
    std::vector<std::string> out;
    std::string word;
    for (const char* c = text; ; ++c) {
        if (*c == '\0' || *c == ' ' || *c == '\t') {
            if (!word.empty()) out.push_back(word);
            word.clear();
            if (*c == '\0') break;
        } else {
            word.push_back(*c);
        }
    }
    return out;
}

bool is_command_interpreter(const std::string& name) {
    const std::size_t slash = name.find_last_of("\\/:");
    const std::string base = slash == std::string::npos ? name : name.substr(slash + 1);
    return strcasecmp(base.c_str(), "COMMAND.COM") == 0 || strcasecmp(base.c_str(), "COMMAND") == 0;
}

}  // namespace

// A program is looked for along PATH; COMMAND.COM found nowhere there is the one COMSPEC
// names, which DOS itself loaded.
int spawn(const char* program) {
    if (program == nullptr) return -1;
    std::vector<std::string> argv_text = words(program);
    if (argv_text.empty()) return -1;
    std::vector<char*> argv;
    for (std::string& word : argv_text) argv.push_back(word.data());
    argv.push_back(nullptr);
    std::fflush(stdout);
    int status = ::spawnvp(P_WAIT, argv_text[0].c_str(), argv.data());
    const char* comspec = std::getenv("COMSPEC");
    if (status < 0 && is_command_interpreter(argv_text[0]) && comspec != nullptr &&
        comspec[0] != '\0')
        status = ::spawnv(P_WAIT, comspec, argv.data());
    return status < 0 ? -1 : status;
}

}  // namespace pc
