#include "door/app/banner_option.h"

#include <cstdio>
#include <cstdlib>

#include "pc/dos.h"

int16_t show_closing_banner = 1;

namespace {

// Each read stops after 79 characters as well as at the line end, so a long line counts as
// two or more: that is how the option's line number has always been counted.
constexpr int LINE_SIZE = 80;
constexpr int OPTION_LINE = 6;

int16_t leading_integer(const char* text) {
    long value = std::strtol(text, nullptr, 10);
    // A huge number still means "on": clamp instead of letting it wrap to 0.
    if (value > INT16_MAX) return INT16_MAX;
    if (value < INT16_MIN) return INT16_MIN;
    return static_cast<int16_t>(value);
}

}  // namespace

void read_banner_option(char** argv) {
    std::FILE* file = pc::fopen(argv[1], "r");
    if (file == nullptr) return;
    char line[LINE_SIZE];
    int lines_read = 0;
    while (lines_read < OPTION_LINE && std::fgets(line, sizeof line, file) != nullptr) ++lines_read;
    if (lines_read == OPTION_LINE) show_closing_banner = leading_integer(line);
    std::fclose(file);
}
