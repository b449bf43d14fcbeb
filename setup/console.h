// The text console nrvsetup writes to and reads keys from: an 80 x 25 screen of code page 437
// text in the 16 PC colours, with a text window that scrolls within its rows. The console
// keeps the screen itself; a device (the terminal, or a test's script) shows it and gives keys.
#pragma once

#include <cstddef>
#include <stdexcept>
#include <string>
#include <string_view>

#include "setup/screen_model.h"

// Where the console's screen is shown and its keys come from.
class ConsoleDevice {
public:
    static constexpr int NO_MORE_KEYS = -1;
    virtual ~ConsoleDevice() = default;
    // Shows the screen as it is now; called before every wait for a key and when asked.
    virtual void show(const ScreenModel& screen) = 0;
    // The next key as a code page 437 byte (Enter 13, Backspace 8), or NO_MORE_KEYS when the
    // keyboard is gone (the terminal closed).
    virtual int read_key() = 0;
};

// Thrown by the key readers when the device has no more keys: nothing is left to answer.
class ConsoleInputEnded : public std::runtime_error {
public:
    ConsoleInputEnded() : std::runtime_error("the keyboard input ended") {}
};

// The device in use; nullptr (the start) keeps the screen unseen and has no keys.
void console_attach(ConsoleDevice* device);
// The screen, for drawing it elsewhere and for tests. console_reset puts it back as at start.
const ScreenModel& console_screen();
void console_reset();
// Shows the screen on the device now.
void console_flush();

void console_clear_screen();
void console_set_window(int top, int left, int bottom, int right);
void console_set_position(int row, int col);
void console_set_colour(int colour);
// A line end (10) starts a new row; every other byte shows as its glyph.
void console_write_text(std::string_view text);
// Every byte shows as its glyph, control characters included.
void console_write_chars(const char* chars, std::size_t count);
void console_show_cursor(bool on);
void console_set_wrap(bool on);

// One key, without echo.
int console_read_key();
// A whole line with echo, ended by Enter (echoed as a line end). Backspace takes back the last
// character; at most `limit` characters are taken, further ones are refused.
std::string console_read_line(std::size_t limit);
