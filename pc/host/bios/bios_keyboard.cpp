// The keyboard BIOS (INT 16h) over the machine's key queue.
#include "pc/host/machine/machine_core.h"

#include <cstdio>
#include <cstdlib>

namespace pc::host {

void Machine::int16(Regs& r) {
    switch (r.ah()) {
    case 0x00:
    case 0x10:
        while (keys.empty()) {
            if (clock.is_virtual() && !console.screen_active() && timed_keys.empty()) {
                // Nothing can ever type here: a test that waits for a key it never pressed.
                std::fputs("stand-in PC: INT 16h waits for a key, but none is queued and no "
                           "keyboard is attached\n", stderr);
                std::abort();
            }
            wait_host(LONGEST_SLEEP_US, RELEASE_STEP_US);
            catch_up(Call::Look);
        }
        r.ax = keys.front();
        keys.pop_front();
        break;
    case 0x01:
    case 0x11:
        if (keys.empty()) {
            r.flags |= FLAG_ZERO;
            after_clock_read(CLOCK_READ_STEP_US, ClockSource::Keyboard);
        } else {
            r.ax = keys.front();
            r.flags &= static_cast<uint16_t>(~FLAG_ZERO);
        }
        break;
    case 0x02:
    case 0x12:
        r.set_al(memory.bda_byte(BDA_KEYBOARD_FLAGS));
        break;
    case 0x05:
        if (keys.size() < BIOS_KEY_BUFFER) {
            keys.push_back(r.cx);
            r.set_al(0);
        } else {
            r.set_al(1);
        }
        break;
    default:
        break;
    }
}

void Machine::int1a(Regs& r) {
    switch (r.ah()) {
    case 0x00: {
        uint32_t ticks = clock.ticks_since_midnight();
        r.cx = static_cast<uint16_t>(ticks >> 16);
        r.dx = static_cast<uint16_t>(ticks);
        r.set_al(memory.bda_byte(BDA_MIDNIGHT));
        memory.set_bda_byte(BDA_MIDNIGHT, 0);
        after_clock_read(CLOCK_READ_STEP_US, ClockSource::Tick);
        break;
    }
    default:
        break;
    }
}

}  // namespace pc::host
