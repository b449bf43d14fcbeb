// The DOS console: standard output and input through the C library, which DOS hands to CON
// (the BIOS's teletype and keyboard) or to wherever the board redirected them.
#include <unistd.h>

#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "pc/dos.h"

namespace pc {

void console_write(const char* text, std::size_t length) {
    std::fwrite(text, 1, length, stdout);
    std::fflush(stdout);
}

void console_putc(char c) { console_write(&c, 1); }

void console_puts(const char* text) { console_write(text, std::strlen(text)); }

int console_printf(const char* format, ...) {
    std::va_list args;
    va_start(args, format);
    const int n = console_vprintf(format, args);
    va_end(args);
    return n;
}

int console_vprintf(const char* format, std::va_list args) {
    const int n = std::vfprintf(stdout, format, args);
    std::fflush(stdout);
    return n;
}

char* console_read_line(char* buffer, std::size_t size) {
    if (size == 0) return nullptr;
    if (std::fgets(buffer, static_cast<int>(size), stdin) == nullptr) return nullptr;
    const std::size_t length = std::strlen(buffer);
    if (length > 0 && buffer[length - 1] == '\n') {
        buffer[length - 1] = '\0';
        if (length > 1 && buffer[length - 2] == '\r') buffer[length - 2] = '\0';
    } else {
        // A line longer than the buffer: the rest of it is read away, as a cut line.
        int c = 0;
        while ((c = std::getchar()) != EOF && c != '\n') {
        }
    }
    return buffer;
}

}  // namespace pc
