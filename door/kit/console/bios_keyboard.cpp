// Keys from the BIOS keyboard buffer.
#include "door/kit/console/screen.h"
#include "pc/cpu.h"

int screen_get_key() {
    for (;;) {
        pc::Regs status;
        status.ax = 0x0100;
        pc::int86(0x16, status);
        if (!status.zero()) break;
    }
    pc::Regs key;
    key.ax = 0x0000;
    pc::int86(0x16, key);
    if (key.al() == 0) return 256 + key.ah();
    return key.al();
}
