// The processor and the I/O bus: ports and the interrupt flag directly, software interrupts
// as real-mode interrupts through the DPMI host, where DOS and the BIOS answer them.
#include <dos.h>
#include <dpmi.h>
#include <go32.h>
#include <pc.h>
#include <sys/movedata.h>

#include "pc/cpu.h"
#include "pc/dos/interrupt_bridge.h"
#include "pc/uart16550_regs.h"

namespace pc {
namespace {

bool is_fifo_control(uint16_t port) {
    for (uint16_t base : COM_PORT_BASES)
        if (port == base + UART_FCR) return true;
    return false;
}

}  // namespace

uint8_t inp(uint16_t port) { return inportb(port); }

// Some emulated 16550s (DOSBox's) arm the FIFO's character time-out only when the interrupt
// enable register is written while the FIFOs are on; a driver that enables its interrupt first
// would then hear of a burst's last bytes only when 14 more arrive. Writing the register again
// with its own value, after the FIFOs come on, changes nothing on a real chip.
void outp(uint16_t port, uint8_t value) {
    outportb(port, value);
    if ((value & UART_FCR_FE) == 0 || !is_fifo_control(port)) return;
    const uint16_t base = static_cast<uint16_t>(port - UART_FCR);
    if (inportb(base + UART_LCR) & UART_LCR_DLAB) return;  // offset 1 is the divisor latch
    outportb(base + UART_IER, inportb(base + UART_IER));
}

void disable() { ::disable(); }

void enable() { ::enable(); }

void int86(uint8_t number, Regs& regs) {
    // A vector the program hooked itself leads to its own handler, as INT would.
    if (InterruptHandler handler = dos::handler_on(number)) {
        handler();
        return;
    }
    __dpmi_regs r{};
    r.x.ax = regs.ax;
    r.x.bx = regs.bx;
    r.x.cx = regs.cx;
    r.x.dx = regs.dx;
    r.x.si = regs.si;
    r.x.di = regs.di;
    r.x.ds = regs.ds;
    r.x.es = regs.es;
    r.x.flags = regs.flags;
    __dpmi_int(number, &r);  // a stack of the host's own: SS:SP left zero
    regs.ax = r.x.ax;
    regs.bx = r.x.bx;
    regs.cx = r.x.cx;
    regs.dx = r.x.dx;
    regs.si = r.x.si;
    regs.di = r.x.di;
    regs.ds = r.x.ds;
    regs.es = r.x.es;
    regs.flags = r.x.flags;
}

// The idle call is real-mode code: OS/2 recognises it by the bytes after HLT in its DOS
// session and returns past them (a processor that ran on reads them as an XOR and returns
// one byte later). It lives in conventional memory, put there once.
void os2_idle() {
    static const uint16_t segment = [] {
        static const uint8_t code[] = {
            0xBA, 0x00, 0x00,  // mov dx, 0
            0xB8, 0x01, 0x00,  // mov ax, 1
            0xFB,              // sti
            0xF4, 0x35, 0xCA,  // hlt, and OS/2's two bytes
            0xCB,              // retf (where OS/2 returns; elsewhere the tail of xor ax, 0CBCAh)
            0xCB,              // retf
        };
        int selector = 0;
        const int at = __dpmi_allocate_dos_memory(1, &selector);
        if (at == -1) return uint16_t{0};
        dosmemput(code, sizeof code, static_cast<unsigned long>(at) << 4);
        return static_cast<uint16_t>(at);
    }();
    if (segment == 0) return;
    __dpmi_regs r{};
    r.x.cs = segment;
    r.x.ip = 0;
    __dpmi_simulate_real_mode_procedure_retf(&r);
}

}  // namespace pc
