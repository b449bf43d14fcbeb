// The processor as the program sees it: ports, the interrupt flag, software interrupts.
#include "pc/cpu.h"

#include "pc/fossil.h"
#include "pc/host/machine/machine_core.h"

namespace pc {

using host::Call;
using host::machine;

namespace {

// Services that only look at the machine, and those a waiting loop calls. Those that read a
// clock move the virtual clock themselves.
Call kind_of(uint8_t number, const Regs& r) {
    switch (number) {
    case 0x10: {
        uint8_t f = r.ah();
        return (f == 0x03 || f == 0x08 || f == 0x0F || f == 0x12 || f == 0x1A) ? Call::Look : Call::Act;
    }
    case SERIAL_INTERRUPT:
        return (r.ah() == FOSSIL_STATUS || r.ah() == FOSSIL_PEEK) ? Call::Look : Call::Act;
    case 0x16: return (r.ah() == 0x01 || r.ah() == 0x11) ? Call::Status
                      : r.ah() == 0x02 || r.ah() == 0x12 ? Call::Look : Call::Act;
    case 0x1A: return r.ah() == 0x00 ? Call::Clock : Call::Act;
    case 0x15: return r.ax == 0x1000 ? Call::Release : r.ax == 0x101A || r.ax == 0x1025 ? Call::Look : Call::Act;
    case 0x21: {
        uint8_t f = r.ah();
        if (f == 0x2A || f == 0x2C) return Call::Clock;
        return (f == 0x30 || f == 0x35 || f == 0x19) ? Call::Look : Call::Act;
    }
    case 0x2F: return r.ax == 0x1600 ? Call::Look : r.ax == 0x1680 ? Call::Release : Call::Act;
    default: return Call::Act;
    }
}

// Reading a UART's receive buffer takes a byte: that is work, not a wait. Its line and modem
// status are what a transmit loop polls while the caller holds it (CTS, XOFF), so a long run
// of them and nothing else is a busy-wait, as on a clock.
Call kind_of_uart_read(int offset) {
    if (offset == UART_RBR) return Call::Inside;
    if (offset == UART_LSR || offset == UART_MSR) return Call::Status;
    return Call::Look;
}

}  // namespace

uint8_t inp(uint16_t port) {
    auto& m = machine();
    int offset = 0;
    const int com = host::Machine::uart_at(port, &offset);
    // Any other port's count is read after its latch, and the latch was the clock read.
    m.catch_up(com >= 0 ? kind_of_uart_read(offset) : Call::Look);
    uint8_t v = com >= 0 ? m.uart_in(com, offset) : m.port_in(port);
    m.after_call();
    return v;
}

void outp(uint16_t port, uint8_t value) {
    auto& m = machine();
    // Ending an interrupt or masking a line is work that nothing outside the machine sees.
    bool pic = port == 0x20 || port == 0x21 || port == 0xA0 || port == 0xA1;
    m.catch_up(port == 0x43 && (value & 0xF0) == 0 ? Call::Clock : pic ? Call::Inside : Call::Act);
    int offset = 0;
    const int com = host::Machine::uart_at(port, &offset);
    if (com >= 0) m.uart[com].write(offset, value);
    else m.port_out(port, value);
    m.after_call();
}

void disable() {
    auto& m = machine();
    m.catch_up(Call::Look);
    m.interrupt_flag = false;
}

void enable() {
    auto& m = machine();
    m.catch_up(Call::Look);
    m.interrupt_flag = true;
    m.after_call();
}

void int86(uint8_t number, Regs& regs) {
    auto& m = machine();
    m.catch_up(kind_of(number, regs));
    m.run_vector(number, &regs);
    m.after_call();
}

void os2_idle() {
    auto& m = machine();
    m.catch_up(Call::Release);
    m.interrupt_flag = true;  // STI
    if (m.config.multitasker == host::Multitasker::Os2Box30) {
        m.release_time_slice();
    } else {
        // Plain HLT: the processor waits for the next interrupt, at the latest the timer's.
        uint64_t tick_us = 54925;
        uint64_t left = tick_us - m.clock.now_us() % tick_us;
        m.wait_host(left, left);
    }
    m.deliver_interrupts();
}

}  // namespace pc
