// Who the PC says it is: the multiplex interrupt (INT 2Fh) and the DESQview calls on INT 15h.
// The releases of the time slice are where the program sleeps.
#include "pc/host/machine/machine_core.h"

namespace pc::host {

void Machine::int2f(Regs& r) {
    Multitasker host = config.multitasker;
    switch (r.ax) {
    case 0x1600:
        if (host == Multitasker::Windows) r.ax = 0x0A03;  // Windows 3.10 in enhanced mode
        else r.set_al(0x00);
        break;
    case 0x1680:
        if (host == Multitasker::Windows || host == Multitasker::Os2Box20 || host == Multitasker::Os2Box30) {
            release_time_slice();
            r.set_al(0x00);
        }
        // Plain DOS leaves AL at 80h: not supported.
        break;
    default:
        break;
    }
}

void Machine::int15(Regs& r) {
    if (config.multitasker == Multitasker::DesqView) {
        switch (r.ax) {
        case 0x101A:  // switch to DESQview's stack
        case 0x1025:  // and back
            return;
        case 0x1000:  // give up the rest of the time slice
            release_time_slice();
            return;
        default:
            break;
        }
    }
    if (r.ah() == 0x10) {
        r.set_ah(0x86);  // function not supported
        r.flags |= FLAG_CARRY;
    }
}

}  // namespace pc::host
