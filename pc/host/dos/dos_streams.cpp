#include "pc/host/dos/dos_streams.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <unordered_map>

#include "pc/host/machine/machine_core.h"

namespace pc::host {

namespace {

// Every stream is a cookie stream, so that each read is a machine call; the descriptors under
// them are remembered here.
std::unordered_map<std::FILE*, int>& open_streams() {
    static auto* streams = new std::unordered_map<std::FILE*, int>;
    return *streams;
}

// At the program's end the run time closes what is still open, as DOS's does: a visit that
// ends inside a file loop (a lost carrier during the message view) leaves nothing behind.
void close_open_streams() {
    while (!open_streams().empty()) std::fclose(open_streams().begin()->first);
}

void close_open_streams_at_exit() {
    static const bool registered = std::atexit(close_open_streams) == 0;
    (void)registered;
}

// A read is a machine call: the machine catches up first, and a SIGTERM that came meanwhile
// ends the program here, so that no loop over a file outlives the board's request to stop.
void before_read() {
    Machine& m = machine();
    if (m.powered) m.catch_up(Call::Act);
}

struct TextFile {
    int fd;
    bool binary = false;
    std::FILE* stream = nullptr;
    bool at_ctrl_z = false;   // a Ctrl-Z was read: the file ends there
    bool held_cr = false;     // a CR at the end of the last raw read, its fate still open
    bool raw_eof = false;
};

ssize_t read_binary(TextFile* f, char* out, size_t size) {
    for (;;) {
        ssize_t n = read(f->fd, out, size);
        if (n >= 0 || errno != EINTR) return n;
    }
}

ssize_t read_text(void* cookie, char* out, size_t size) {
    auto* f = static_cast<TextFile*>(cookie);
    before_read();
    if (f->binary) return read_binary(f, out, size);
    size_t produced = 0;
    char raw[4096];
    while (produced < size && !f->at_ctrl_z) {
        size_t want = size - produced;
        if (want > sizeof raw) want = sizeof raw;
        ssize_t n = f->raw_eof ? 0 : read(f->fd, raw, want);
        if (n < 0) {
            if (errno == EINTR) continue;
            return produced ? static_cast<ssize_t>(produced) : -1;
        }
        if (n == 0) {
            f->raw_eof = true;
            if (f->held_cr) {  // a lone CR at the very end stays a CR
                f->held_cr = false;
                out[produced++] = '\r';
            }
            break;
        }
        for (ssize_t i = 0; i < n && produced < size; ++i) {
            char c = raw[i];
            if (f->held_cr) {
                f->held_cr = false;
                if (c != '\n') {
                    out[produced++] = '\r';
                    if (produced == size) {
                        // No room for c: give it back to the file.
                        lseek(f->fd, i - n, SEEK_CUR);
                        return static_cast<ssize_t>(produced);
                    }
                }
            }
            if (c == 0x1A) {
                f->at_ctrl_z = true;
                lseek(f->fd, i + 1 - n, SEEK_CUR);
                break;
            }
            if (c == '\r') {
                f->held_cr = true;
                continue;
            }
            out[produced++] = c;
            if (produced == size && i + 1 < n) {
                lseek(f->fd, i + 1 - n, SEEK_CUR);
                break;
            }
        }
        if (produced > 0) break;  // hand over what there is; the reader asks again
    }
    return static_cast<ssize_t>(produced);
}

ssize_t write_text(void* cookie, const char* data, size_t size) {
    auto* f = static_cast<TextFile*>(cookie);
    std::string out;
    if (!f->binary) {
        out.reserve(size + size / 16 + 1);
        for (size_t i = 0; i < size; ++i) {
            if (data[i] == '\n') out.push_back('\r');
            out.push_back(data[i]);
        }
    }
    const char* p = f->binary ? data : out.data();
    size_t left = f->binary ? size : out.size();
    while (left > 0) {
        ssize_t n = write(f->fd, p, left);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return -1;
        p += n;
        left -= static_cast<size_t>(n);
    }
    return static_cast<ssize_t>(size);
}

int seek_text(void* cookie, off64_t* position, int whence) {
    auto* f = static_cast<TextFile*>(cookie);
    off_t result = lseek(f->fd, static_cast<off_t>(*position), whence);
    if (result < 0) return -1;
    f->at_ctrl_z = false;
    f->held_cr = false;
    f->raw_eof = false;
    *position = result;
    return 0;
}

int close_text(void* cookie) {
    auto* f = static_cast<TextFile*>(cookie);
    open_streams().erase(f->stream);
    int result = close(f->fd);
    delete f;
    return result;
}

// Not a file: a directory, a FIFO, a device, a socket. DOS answers "access denied".
bool refused_kind(int error) { return error == EISDIR || error == ENXIO || error == ENODEV; }

}  // namespace

std::FILE* open_stream(const std::string& host_path, const char* mode, bool device_allowed) {
    if (!mode || !*mode) {
        errno = EINVAL;
        return nullptr;
    }
    bool binary = false, exclusive = false, plus = false;
    char kind = mode[0];
    for (const char* m = mode + 1; *m; ++m) {
        if (*m == 'b') binary = true;
        else if (*m == 'x') exclusive = true;
        else if (*m == '+') plus = true;
        else if (*m == 't') binary = false;
    }
    // Non-blocking only for the open, so that a FIFO without its other end answers at once
    // instead of waiting; a terminal never becomes the controlling one.
    int flags = O_CLOEXEC | O_NOCTTY | O_NONBLOCK;
    switch (kind) {
    case 'r': flags |= plus ? O_RDWR : O_RDONLY; break;
    case 'w': flags |= (plus ? O_RDWR : O_WRONLY) | O_CREAT | O_TRUNC; break;
    case 'a': flags |= (plus ? O_RDWR : O_WRONLY) | O_CREAT | O_APPEND; break;
    default: errno = EINVAL; return nullptr;
    }
    // Exclusive creation refuses any existing name, a link planted there included.
    if (exclusive && kind != 'r') flags |= O_EXCL | O_NOFOLLOW;
    if (kind == 'a' && !binary && !exclusive) {
        // Appending in text mode starts over the file's Ctrl-Z end mark, as DOS C libraries do.
        int rw = open(host_path.c_str(), O_RDWR | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
        struct stat st{};
        if (rw >= 0 && fstat(rw, &st) == 0 && S_ISREG(st.st_mode) && st.st_size > 0) {
            char last = 0;
            if (pread(rw, &last, 1, st.st_size - 1) == 1 && last == 0x1A &&
                ftruncate(rw, st.st_size - 1) != 0) { /* the mark stays: not worth failing for */ }
        }
        if (rw >= 0) close(rw);
    }
    int fd = open(host_path.c_str(), flags, 0666);
    if (fd < 0) {
        if (refused_kind(errno)) errno = EACCES;
        return nullptr;
    }
    struct stat st{};
    if (fstat(fd, &st) != 0 || !(S_ISREG(st.st_mode) || (device_allowed && S_ISCHR(st.st_mode)))) {
        close(fd);
        errno = EACCES;  // DOS: access denied
        return nullptr;
    }
    int status = fcntl(fd, F_GETFL);
    if (status < 0 || fcntl(fd, F_SETFL, status & ~O_NONBLOCK) != 0) {
        int e = errno;
        close(fd);
        errno = e;
        return nullptr;
    }
    std::string c_mode(1, kind);
    if (plus) c_mode.push_back('+');
    auto* cookie = new TextFile{fd};
    cookie->binary = binary;
    cookie_io_functions_t io{read_text, write_text, seek_text, close_text};
    std::FILE* f = fopencookie(cookie, c_mode.c_str(), io);
    if (!f) {
        int e = errno;
        close(fd);
        delete cookie;
        errno = e;
        return nullptr;
    }
    cookie->stream = f;
    close_open_streams_at_exit();
    open_streams()[f] = fd;
    return f;
}

int stream_descriptor(std::FILE* file) {
    auto it = open_streams().find(file);
    return it != open_streams().end() ? it->second : -1;
}

}  // namespace pc::host
