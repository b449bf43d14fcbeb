// The console shown on the user's terminal through ncursesw: code page 437 drawn as Unicode,
// the 16 PC colours on black, the terminal's keys read back as code page 437 bytes.
#pragma once

#include <string>

#include "setup/system_console.h"

class TerminalConsole : public SystemConsole {
public:
    TerminalConsole() = default;
    ~TerminalConsole() override;
    TerminalConsole(const TerminalConsole&) = delete;
    TerminalConsole& operator=(const TerminalConsole&) = delete;

    // Takes over the terminal; false (with error()) when there is none that curses can drive.
    bool open() override;
    // Gives the terminal back. The last screen stays readable above the shell's prompt, as it
    // stayed on the PC's screen when the program ended.
    void close(const ScreenModel& last_screen) override;
    const std::string& error() const override { return error_; }

    void show(const ScreenModel& screen) override;
    int read_key() override;

private:
    bool open_ = false;
    bool own_screen_ = false;   // the terminal keeps a separate screen while curses runs
    std::string error_;
    const ScreenModel* last_shown_ = nullptr;   // drawn again when the terminal is resized
};
