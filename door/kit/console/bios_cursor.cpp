// The BIOS cursor of display page 0: position, visibility and shape.
#include "door/kit/console/screen.h"
#include "pc/cpu.h"

CursorShape cursor_shape = {-1, -1};

void cursor_reset_for_tests() { cursor_shape = {-1, -1}; }

namespace {

constexpr uint16_t CURSOR_OFF = 0x2000;   // start line 20h: the cursor is not shown

pc::Regs read_cursor() {
    pc::Regs regs;
    regs.ax = 0x0300;
    regs.bx = 0x0000;
    pc::int86(0x10, regs);
    return regs;
}

void set_shape_registers(uint16_t cx) {
    pc::Regs regs;
    regs.ax = 0x0100;
    regs.cx = cx;
    pc::int86(0x10, regs);
}

// The shape the BIOS had when the door first hid or showed the cursor is the one it shows.
void remember_shape() {
    if (cursor_shape.start != -1) return;
    pc::Regs regs = read_cursor();
    cursor_shape.start = regs.ch();
    cursor_shape.end = regs.cl();
}

}  // namespace

void cursor_goto(int row, int column) {
    pc::Regs regs;
    regs.ax = 0x0200;
    regs.bx = 0x0000;
    regs.set_dh(static_cast<uint8_t>(row - 1));
    regs.set_dl(static_cast<uint8_t>(column - 1));
    pc::int86(0x10, regs);
}

int cursor_row() { return read_cursor().dh() + 1; }

int cursor_column() { return read_cursor().dl() + 1; }

int cursor_is_visible() { return read_cursor().ch() < 32 ? 1 : 0; }

void cursor_hide() {
    remember_shape();
    set_shape_registers(CURSOR_OFF);
}

void cursor_show() {
    remember_shape();
    set_shape_registers(static_cast<uint16_t>(((cursor_shape.start & 0xFF) << 8) |
                                              (cursor_shape.end & 0xFF)));
}

void cursor_set_shape(int start_line, int end_line) {
    cursor_shape.start = static_cast<int16_t>(start_line);
    cursor_shape.end = static_cast<int16_t>(end_line);
    cursor_show();
}
