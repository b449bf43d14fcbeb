// The screen and keyboard nrvsetup runs on, on the system it was built for: the terminal
// through curses, the PC's own screen under DOS, or the Windows console. The build picks the
// one file that defines make_system_console.
#pragma once

#include <memory>
#include <string>

#include "setup/console.h"

class SystemConsole : public ConsoleDevice {
public:
    // Takes over the screen; false (with error()) when there is none to drive.
    virtual bool open() = 0;
    // Gives the screen back, the last one left readable where the system's prompt comes back.
    virtual void close(const ScreenModel& last_screen) = 0;
    virtual const std::string& error() const = 0;
};

std::unique_ptr<SystemConsole> make_system_console();
