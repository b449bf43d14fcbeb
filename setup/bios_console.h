// The console shown on the PC's own screen under DOS: the cells go straight into text video
// memory (B800h, or B000h on a monochrome adapter), the cursor through the video BIOS, and the
// keys come from the keyboard BIOS.
#pragma once

#include <string>

#include "setup/system_console.h"

class BiosConsole : public SystemConsole {
public:
    BiosConsole() = default;
    ~BiosConsole() override;
    BiosConsole(const BiosConsole&) = delete;
    BiosConsole& operator=(const BiosConsole&) = delete;

    // Takes over the screen, in 80 x 25 text if it is in another mode; false (with error())
    // when the adapter has no such text mode.
    bool open() override;
    // Leaves the last screen as it stands, the cursor as it was before and on the line below
    // the last text, where DOS's prompt comes back.
    void close(const ScreenModel& last_screen) override;
    const std::string& error() const override { return error_; }

    void show(const ScreenModel& screen) override;
    int read_key() override;

private:
    bool open_ = false;
    bool mono_ = false;              // mode 7: video memory at B000h, attributes bright or not
    unsigned saved_cursor_shape_ = 0x0607;
    std::string error_;
};
