// The C run time with DOS semantics (pc/dos.h): files by DOS path, drives and directories,
// environment, the console.
#include "pc/dos.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>

#include "pc/host/dos/dos_streams.h"
#include "pc/host/machine/machine_core.h"
#include "pc/host/os/host_os.h"

namespace pc {

using host::Call;
using host::machine;

namespace {

// DOS's NUL device answers under any directory and extension.
bool is_nul_device(const char* dos_path) {
    const char* name = dos_path;
    for (const char* p = dos_path; *p; ++p)
        if (*p == '\\' || *p == '/' || *p == ':') name = p + 1;
    for (int i = 0; i < 3; ++i) {
        if ((name[i] & ~0x20) != "NUL"[i]) return false;  // a letter in either case
    }
    return name[3] == '\0' || name[3] == '.';
}

bool resolve(const char* dos_path, std::string& host) {
    if (!dos_path) {
        errno = EINVAL;
        return false;
    }
    return machine().drives.resolve(dos_path, host);
}

}  // namespace

std::FILE* fopen(const char* dos_path, const char* mode) {
    machine().catch_up(Call::Act);
    std::string host;
    const bool nul = dos_path && is_nul_device(dos_path);
    if (nul) host = host::os::null_device();
    else if (!resolve(dos_path, host)) return nullptr;
    return host::open_stream(host, mode, nul);
}

int commit(std::FILE* file) {
    machine().catch_up(Call::Act);
    if (!file) return EINVAL;
    if (std::fflush(file) != 0) return errno ? errno : EIO;
    int fd = host::stream_descriptor(file);
    if (fd < 0) return EBADF;
    return host::os::write_through(fd);
}

bool file_exists(const char* dos_path) {
    machine().catch_up(Call::Act);
    std::string host;
    return resolve(dos_path, host) && host::os::path_kind(host) == host::os::PathKind::File;
}

bool path_exists(const char* dos_path) {
    machine().catch_up(Call::Act);
    std::string host;
    return resolve(dos_path, host) && host::os::path_kind(host) != host::os::PathKind::None;
}

bool directory_exists(const char* dos_path) {
    machine().catch_up(Call::Act);
    std::string host;
    return resolve(dos_path, host) && host::os::path_kind(host) == host::os::PathKind::Directory;
}

int remove(const char* dos_path) {
    machine().catch_up(Call::Act);
    std::string host;
    if (!resolve(dos_path, host)) return errno;
    int error = host::os::delete_file(host);
    return error == EISDIR ? EACCES : error;  // DOS deletes files only
}

int rename(const char* from_dos_path, const char* to_dos_path) {
    machine().catch_up(Call::Act);
    std::string from, to;
    if (!resolve(from_dos_path, from)) return errno;
    if (!resolve(to_dos_path, to)) return errno;
    return host::os::rename_path(from, to);
}

int get_drive() {
    machine().catch_up(Call::Act);
    return machine().drives.current_drive();
}

void set_drive(int drive) {
    machine().catch_up(Call::Act);
    machine().drives.set_current_drive(drive);
}

void get_directory(char* buffer, std::size_t size) {
    machine().catch_up(Call::Act);
    if (!buffer || size == 0) return;
    std::string dir = machine().drives.directory(machine().drives.current_drive());
    std::size_t n = dir.size() < size - 1 ? dir.size() : size - 1;
    std::memcpy(buffer, dir.data(), n);
    buffer[n] = '\0';
}

int change_directory(const char* dos_path) {
    machine().catch_up(Call::Act);
    if (!dos_path) return EINVAL;
    return machine().drives.change_directory(dos_path);
}

const char* getenv(const char* name) {
    machine().catch_up(Call::Act);
    return name ? std::getenv(name) : nullptr;
}

void console_write(const char* text, std::size_t length) {
    machine().catch_up(Call::Act);
    if (text) machine().console_out(text, length);
}

void console_putc(char c) { console_write(&c, 1); }

void console_puts(const char* text) {
    if (text) console_write(text, std::strlen(text));
}

int console_vprintf(const char* format, std::va_list args) {
    std::va_list copy;
    va_copy(copy, args);
    char small[512];
    int n = std::vsnprintf(small, sizeof small, format, copy);
    va_end(copy);
    if (n < 0) return n;
    if (static_cast<std::size_t>(n) < sizeof small) {
        console_write(small, static_cast<std::size_t>(n));
        return n;
    }
    std::string big(static_cast<std::size_t>(n) + 1, '\0');
    std::vsnprintf(big.data(), big.size(), format, args);
    console_write(big.data(), static_cast<std::size_t>(n));
    return n;
}

int console_printf(const char* format, ...) {
    std::va_list args;
    va_start(args, format);
    int n = console_vprintf(format, args);
    va_end(args);
    return n;
}

char* console_read_line(char* buffer, std::size_t size) {
    machine().catch_up(Call::Act);
    std::string line;
    if (!machine().console_line(line)) return nullptr;
    if (!buffer || size == 0) return buffer;
    std::size_t n = line.size() < size - 1 ? line.size() : size - 1;
    std::memcpy(buffer, line.data(), n);
    buffer[n] = '\0';
    return buffer;
}

}  // namespace pc
