// The console shown in the Windows console window the program runs in: the cells written
// whole with their code page 437 glyphs as Unicode and the 16 PC colours (the console's
// attributes are the PC's), the keys read as key events and turned back into code page 437.
#pragma once

#include <windows.h>

#include <string>

#include "setup/system_console.h"

class WindowsConsole : public SystemConsole {
public:
    WindowsConsole() = default;
    ~WindowsConsole() override;
    WindowsConsole(const WindowsConsole&) = delete;
    WindowsConsole& operator=(const WindowsConsole&) = delete;

    // Takes over the console window; false (with error()) when the program has none.
    bool open() override;
    // Gives the console back as it was set, the last screen left in it and the cursor on the
    // line below its last text, where the command prompt comes back.
    void close(const ScreenModel& last_screen) override;
    const std::string& error() const override { return error_; }

    void show(const ScreenModel& screen) override;
    int read_key() override;

private:
    void restore();

    bool open_ = false;
    HANDLE in_ = INVALID_HANDLE_VALUE;
    HANDLE out_ = INVALID_HANDLE_VALUE;
    DWORD saved_in_mode_ = 0;
    CONSOLE_CURSOR_INFO saved_cursor_{};
    COORD origin_{};  // the top left of the window, where the screen's row 1 column 1 goes
    std::string error_;
};
