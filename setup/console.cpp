#include "setup/console.h"

namespace {

ScreenModel screen;
ConsoleDevice* device = nullptr;

constexpr int KEY_ENTER = 13;
constexpr int KEY_BACK_SPACE = 8;

}  // namespace

void console_attach(ConsoleDevice* new_device) { device = new_device; }

const ScreenModel& console_screen() { return screen; }

void console_reset() { screen = ScreenModel{}; }

void console_flush() {
    if (device != nullptr) device->show(screen);
}

void console_clear_screen() { screen.clear_screen(); }

void console_set_window(int top, int left, int bottom, int right) {
    screen.set_window(top, left, bottom, right);
}

void console_set_position(int row, int col) { screen.set_position(row, col); }

void console_set_colour(int colour) { screen.set_colour(colour); }

void console_write_text(std::string_view text) {
    for (char c : text) {
        if (c == '\n') {
            screen.line_end();
        } else {
            screen.write_glyph(static_cast<uint8_t>(c));
        }
    }
}

void console_write_chars(const char* chars, std::size_t count) {
    for (std::size_t i = 0; i < count; ++i) screen.write_glyph(static_cast<uint8_t>(chars[i]));
}

void console_show_cursor(bool on) { screen.show_cursor(on); }

void console_set_wrap(bool on) { screen.set_wrap(on); }

int console_read_key() {
    if (device == nullptr) throw ConsoleInputEnded();
    device->show(screen);
    int key = device->read_key();
    if (key == ConsoleDevice::NO_MORE_KEYS) throw ConsoleInputEnded();
    return key;
}

std::string console_read_line(std::size_t limit) {
    std::string line;
    for (;;) {
        int key = console_read_key();
        if (key == KEY_ENTER) {
            screen.line_end();
            return line;
        }
        if (key == KEY_BACK_SPACE || key == 127) {
            if (!line.empty()) {
                line.pop_back();
                screen.back_space();
                screen.blank_here();
            }
            continue;
        }
        // Control keys (Tab, Escape, ...) are not part of an answer.
        if (key < 32 || key == 127 || line.size() >= limit) continue;
        line += static_cast<char>(key);
        screen.write_glyph(static_cast<uint8_t>(key));
    }
}
