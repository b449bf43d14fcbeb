#include "pc/host/dos_streams.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <unordered_map>

namespace pc::host {

namespace {

// Streams in text mode are cookie streams; their descriptors are remembered here.
std::unordered_map<std::FILE*, int>& text_streams() {
    static auto* streams = new std::unordered_map<std::FILE*, int>;
    return *streams;
}

struct TextFile {
    int fd;
    std::FILE* stream = nullptr;
    bool at_ctrl_z = false;   // a Ctrl-Z was read: the file ends there
    bool held_cr = false;     // a CR at the end of the last raw read, its fate still open
    bool raw_eof = false;
};

ssize_t read_text(void* cookie, char* out, size_t size) {
    auto* f = static_cast<TextFile*>(cookie);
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
    out.reserve(size + size / 16 + 1);
    for (size_t i = 0; i < size; ++i) {
        if (data[i] == '\n') out.push_back('\r');
        out.push_back(data[i]);
    }
    const char* p = out.data();
    size_t left = out.size();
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
    text_streams().erase(f->stream);
    int result = close(f->fd);
    delete f;
    return result;
}

}  // namespace

std::FILE* open_stream(const std::string& host_path, const char* mode) {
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
    int flags = O_CLOEXEC;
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
        int rw = open(host_path.c_str(), O_RDWR | O_CLOEXEC);
        struct stat st{};
        if (rw >= 0 && fstat(rw, &st) == 0 && S_ISREG(st.st_mode) && st.st_size > 0) {
            char last = 0;
            if (pread(rw, &last, 1, st.st_size - 1) == 1 && last == 0x1A &&
                ftruncate(rw, st.st_size - 1) != 0) { /* the mark stays: not worth failing for */ }
        }
        if (rw >= 0) close(rw);
    }
    int fd = open(host_path.c_str(), flags, 0666);
    if (fd < 0) return nullptr;
    struct stat st{};
    if (fstat(fd, &st) == 0 && S_ISDIR(st.st_mode)) {
        close(fd);
        errno = EACCES;  // DOS: access denied
        return nullptr;
    }
    std::string c_mode(1, kind);
    if (plus) c_mode.push_back('+');
    if (binary) {
        std::FILE* f = fdopen(fd, c_mode.c_str());
        if (!f) close(fd);
        return f;
    }
    auto* cookie = new TextFile{fd};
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
    text_streams()[f] = fd;
    return f;
}

int stream_descriptor(std::FILE* file) {
    auto it = text_streams().find(file);
    if (it != text_streams().end()) return it->second;
    return fileno(file);
}

}  // namespace pc::host
