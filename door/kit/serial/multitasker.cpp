// Which multitasking host the door runs under, and giving it back the idle time.
#include "door/kit/serial/multitasker.h"

#include "pc/cpu.h"

int16_t multitasker_kind = 0;

void multitasker_reset_for_tests() { multitasker_kind = 0; }

namespace {

bool desqview_present() {
    pc::Regs regs;
    regs.ax = 0x2B01;   // DOS set date, with a date no DOS accepts
    regs.cx = 0x4445;
    regs.dx = 0x5351;
    pc::int86(0x21, regs);
    return regs.al() != 0xFF;
}

bool windows_present() {
    pc::Regs regs;
    regs.ax = 0x1600;
    pc::int86(0x2F, regs);
    const uint8_t answer = regs.al();
    return answer != 0x00 && answer != 0x01 && answer != 0x02 && answer != 0x80;
}

// OS/2 2.0 and later report DOS version 20 and up in their DOS boxes.
int os2_box_kind() {
    pc::Regs regs;
    regs.ax = 0x3000;
    pc::int86(0x21, regs);
    if (regs.al() < 20) return 0;
    return regs.ah() < 10 ? 3 : 4;
}

void release_nothing() {}

void release_desqview() {
    constexpr uint16_t CALLS[] = {0x101A, 0x1000, 0x1025};   // onto its stack, give up, back
    for (uint16_t call : CALLS) {
        pc::Regs regs;
        regs.ax = call;
        pc::int86(0x15, regs);
    }
}

void release_multiplex() {
    pc::Regs regs;
    regs.ax = 0x1680;
    pc::int86(0x2F, regs);
}

// HLT with its idle bytes only ever runs here, under the host that asked for it.
void release_os2_idle() { pc::os2_idle(); }

constexpr void (*RELEASES[])() = {release_nothing, release_desqview, release_multiplex,
                                  release_multiplex, release_os2_idle};

}  // namespace

int16_t probe_multitasker() {
    int kind = 0;
    if (desqview_present())
        kind = 1;
    else if (windows_present())
        kind = 2;
    else
        kind = os2_box_kind();
    if (kind != 0) multitasker_kind = static_cast<int16_t>(kind);
    return static_cast<int16_t>(kind);
}

void release_time_slice() {
    if (multitasker_kind >= 0 && multitasker_kind < 5) RELEASES[multitasker_kind]();
}
