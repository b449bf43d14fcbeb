#include "door/app/copy_file.h"

#include <cerrno>
#include <cstddef>
#include <memory>
#include <new>

#include "pc/dos.h"

namespace {

constexpr long LARGEST_BUFFER = 0xFF00;
constexpr long SMALLEST_BUFFER = 512;


// The source's length when it is smaller than the largest buffer (never below one byte, so an
// empty file still reads to its end), else the largest buffer.
long buffer_size_for(std::FILE* source) {
    long start = std::ftell(source);
    if (start < 0 || std::fseek(source, 0, SEEK_END) != 0) return LARGEST_BUFFER;
    long end = std::ftell(source);
    std::fseek(source, start, SEEK_SET);
    long left = end - start;
    if (left < 1) return 1;
    return left < LARGEST_BUFFER ? left : LARGEST_BUFFER;
}

}  // namespace

int copy_open_file(std::FILE* source, std::FILE* destination) {
    long size = buffer_size_for(source);
    std::unique_ptr<char[]> buffer(new (std::nothrow) char[size]);
    // Short of memory: settle for a smaller buffer rather than no copy at all.
    while (!buffer && size > SMALLEST_BUFFER) {
        size /= 2;
        buffer.reset(new (std::nothrow) char[size]);
    }
    if (!buffer) return ENOMEM;

    for (;;) {
        errno = 0;
        std::size_t got = std::fread(buffer.get(), 1, static_cast<std::size_t>(size), source);
        if (got == 0) {
            if (std::ferror(source)) return error_number_or(EIO);
            return 0;
        }
        errno = 0;
        if (std::fwrite(buffer.get(), 1, got, destination) != got) return error_number_or(EIO);
    }
}

int copy_file(const char* source, const char* destination) {
    std::FILE* in = pc::fopen(source, "rb");
    if (in == nullptr) return error_number_or(ENOENT);
    std::FILE* out = pc::fopen(destination, "wbx");
    if (out == nullptr && errno == EEXIST) out = pc::fopen(destination, "wb");
    if (out == nullptr) {
        int error = error_number_or(EACCES);
        std::fclose(in);
        return error;
    }
    int result = copy_open_file(in, out);
    std::fclose(in);
    errno = 0;
    // Written data may only reach the disk at the close, so its failure is the copy's too.
    if (std::fclose(out) != 0 && result == 0) result = error_number_or(EIO);
    return result;
}

int error_number_or(int fallback) { return errno != 0 ? errno : fallback; }
