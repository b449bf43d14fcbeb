// Output to both screens, and the PC colours as ANSI sequences.
#include "door/kit/console/door_output.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>

#include "door/kit/console/control_codes.h"
#include "door/kit/console/local_ansi.h"
#include "door/kit/console/status_line.h"
#include "door/kit/serial/serial_port.h"
#include "door/kit/startup/door_state.h"

namespace {

constexpr char ANSI_COLOUR_DIGIT[] = "04261537";
// Used only when the heap cannot hold a formatted text: what fits is written.
constexpr int FALLBACK_SIZE = 1024;

bool remote() { return door_state.connect_speed != 0; }

}  // namespace

void door_putc(int ch) {
    local_ansi_putc(ch);
    if (!remote() || !com_carrier()) return;
    if (ch == LINE_FEED) {
        com_write_byte(LINE_FEED);
        com_write_byte(CARRIAGE_RETURN);
    } else {
        com_write_byte(static_cast<uint8_t>(ch));
    }
}

void door_puts(const char* text) {
    if (text == nullptr) return;
    while (*text != '\0') door_putc(static_cast<uint8_t>(*text++));
}

// The whole result is written whatever its length: the text is measured first and then
// formatted into a block of that size. Returns the number of characters written, or the
// negative result of a format the library refused.
int door_printf(const char* format, ...) {
    std::va_list args;
    va_start(args, format);
    std::va_list measure;
    va_copy(measure, args);
    const int length = std::vsnprintf(nullptr, 0, format, measure);
    va_end(measure);
    if (length < 0) {
        va_end(args);
        return length;
    }

    char fallback[FALLBACK_SIZE];
    char* text = static_cast<char*>(std::malloc(static_cast<std::size_t>(length) + 1));
    int written = length;
    if (text != nullptr) {
        std::vsnprintf(text, static_cast<std::size_t>(length) + 1, format, args);
    } else {
        std::vsnprintf(fallback, sizeof fallback, format, args);
        text = fallback;
        if (written > FALLBACK_SIZE - 1) written = FALLBACK_SIZE - 1;
    }
    va_end(args);

    // Write by count, not up to the first zero: a %c of 0 goes out like any other character.
    for (int i = 0; i < written; ++i) door_putc(static_cast<uint8_t>(text[i]));
    if (text != fallback) std::free(text);
    return written;
}

void door_set_colour(int foreground, int background) {
    if (!door_state.ansi_enabled) return;
    local_ansi_colour(foreground, background);
    if (remote()) {
        char sequence[15];
        com_send_string(attribute_to_ansi(foreground | (background * 16), sequence));
    }
}

int door_current_foreground() { return door_state.current_foreground; }

int door_current_background() { return door_state.current_background; }

void door_clear_screen() {
    // ESC [H as well: a board's ANSI terminal homes the cursor on ESC [2J, but the terminals
    // of telnet clients (xterm, PuTTY) leave it where it was.
    if (door_state.ansi_enabled)
        door_printf("\x1b[2J\x1b[H");
    else
        door_putc(FORM_FEED);
    door_status_line();
}

void door_goto(int column, int row) {
    if (!door_state.ansi_enabled) return;
    door_printf("\x1b[%d;%dH", row, column);
}

char* attribute_to_ansi(int attribute, char* out) {
    char* p = out;
    *p++ = ESCAPE;
    *p++ = '[';
    *p++ = '0';
    if (attribute & 0x80) {
        *p++ = ';';
        *p++ = '5';
    }
    if (attribute & 0x08) {
        *p++ = ';';
        *p++ = '1';
    }
    *p++ = ';';
    *p++ = '3';
    *p++ = ANSI_COLOUR_DIGIT[attribute & 7];
    *p++ = ';';
    *p++ = '4';
    *p++ = ANSI_COLOUR_DIGIT[(attribute >> 4) & 7];
    *p++ = 'm';
    *p = '\0';
    return out;
}
