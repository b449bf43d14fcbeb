#include "setup/bios_console.h"

#include <dpmi.h>
#include <go32.h>
#include <sys/movedata.h>

#include <cstdint>

namespace {

constexpr unsigned COLOUR_TEXT = 0xB8000;   // linear addresses of the text pages
constexpr unsigned MONO_TEXT = 0xB0000;
constexpr unsigned CURSOR_OFF = 0x2000;     // start line with bit 5: no cursor shown
constexpr int MONO_MODE = 7;

__dpmi_regs video(unsigned ax, unsigned bx = 0, unsigned cx = 0, unsigned dx = 0) {
    __dpmi_regs r{};
    r.x.ax = static_cast<unsigned short>(ax);
    r.x.bx = static_cast<unsigned short>(bx);
    r.x.cx = static_cast<unsigned short>(cx);
    r.x.dx = static_cast<unsigned short>(dx);
    __dpmi_int(0x10, &r);
    return r;
}

int video_mode() { return video(0x0F00).h.al & 0x7F; }

void set_cursor(int row, int col) {
    video(0x0200, 0, 0, static_cast<unsigned>(((row - 1) << 8) | (col - 1)));
}

// A monochrome adapter knows normal and bright, not colours: keep black text unseen as it is
// on a colour screen.
uint8_t mono_attribute(int colour) {
    if (colour == 0) return 0x00;
    return colour >= 8 ? 0x0F : 0x07;
}

}  // namespace

std::unique_ptr<SystemConsole> make_system_console() { return std::make_unique<BiosConsole>(); }

BiosConsole::~BiosConsole() {
    if (open_) video(0x0100, 0, saved_cursor_shape_);
}

bool BiosConsole::open() {
    int mode = video_mode();
    if (mode != 2 && mode != 3 && mode != MONO_MODE) {
        // Graphics or 40 columns: the colour text mode, where the adapter has one.
        video(0x0003);
        mode = video_mode();
        if (mode != 3) {
            error_ = "needs an 80 x 25 text screen";
            return false;
        }
    }
    mono_ = mode == MONO_MODE;
    video(0x0500);  // page 0 shown, the one written to
    saved_cursor_shape_ = video(0x0300).x.cx;
    // Started with the cursor hidden: show it, when asked, in the adapter's usual shape.
    if (saved_cursor_shape_ & CURSOR_OFF) saved_cursor_shape_ = mono_ ? 0x0B0C : 0x0607;
    open_ = true;
    return true;
}

void BiosConsole::close(const ScreenModel& last_screen) {
    if (!open_) return;
    show(last_screen);
    video(0x0100, 0, saved_cursor_shape_);
    int last = last_screen.cursor_row();
    for (int row = ScreenModel::ROWS; row > last; --row) {
        if (!last_screen.row_text(row).empty()) {
            last = row;
            break;
        }
    }
    if (last < ScreenModel::ROWS) {
        set_cursor(last + 1, 1);
    } else {
        // The bottom row is taken: scroll one line up through the BIOS's teletype, as a
        // program's last line end would.
        set_cursor(ScreenModel::ROWS, 1);
        video(0x0E0A, 0x0007);
    }
    open_ = false;
}

void BiosConsole::show(const ScreenModel& screen) {
    if (!open_) return;
    uint8_t cells[ScreenModel::ROWS * ScreenModel::COLS * 2];
    uint8_t* at = cells;
    for (int row = 1; row <= ScreenModel::ROWS; ++row) {
        for (int col = 1; col <= ScreenModel::COLS; ++col) {
            const ScreenCell& cell = screen.cell(row, col);
            *at++ = cell.glyph;
            *at++ = mono_ ? mono_attribute(cell.colour) : static_cast<uint8_t>(cell.colour & 15);
        }
    }
    dosmemput(cells, sizeof cells, mono_ ? MONO_TEXT : COLOUR_TEXT);
    set_cursor(screen.cursor_row(), screen.cursor_col());
    video(0x0100, 0, screen.cursor_visible() ? saved_cursor_shape_ & ~CURSOR_OFF : CURSOR_OFF);
}

int BiosConsole::read_key() {
    for (;;) {
        // Waiting inside the keyboard BIOS lets DOS, a multitasker or an emulator idle.
        __dpmi_regs r{};
        r.h.ah = 0x00;
        __dpmi_int(0x16, &r);
        int ascii = r.h.al;
        // 0 and E0h: a function or cursor key, which means nothing here.
        if (ascii == 0 || (ascii == 0xE0 && r.h.ah != 0)) continue;
        if (ascii == 127) return 8;
        return ascii;
    }
}
