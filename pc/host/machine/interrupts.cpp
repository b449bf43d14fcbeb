// The board's interrupt request lines, and interrupt delivery to the program's handlers or the
// BIOS's own.
#include "pc/host/machine/machine_core.h"

namespace pc::host {

void Machine::set_irq_source(int irq, int source, bool level) {
    uint8_t bit = static_cast<uint8_t>(1u << source);
    uint8_t was = irq_sources[irq];
    irq_sources[irq] = level ? static_cast<uint8_t>(was | bit) : static_cast<uint8_t>(was & ~bit);
    bool high = irq_sources[irq] != 0;
    if (high != (was != 0)) pic[irq / 8].set_input(irq % 8, high);
}

namespace {
constexpr int SLAVE_SOURCE = 4;
void uart_irq_changed(void* board, int com, bool level) {
    auto* m = static_cast<Machine*>(board);
    m->set_irq_source(m->uart_irq[com], com, level);
}
void slave_int_changed(void* board, int, bool level) {
    static_cast<Machine*>(board)->set_irq_source(2, SLAVE_SOURCE, level);
}
}  // namespace

// The board's wiring: each UART's output to its interrupt line, the slave's INT to the
// master's IR2. From here on every chip raises and lowers its own line.
void Machine::wire_interrupts() {
    for (uint8_t& sources : irq_sources) sources = 0;
    pic[1].int_pin().connect(slave_int_changed, this, 0);
    for (int i = 0; i < 4; ++i) uart[i].irq().connect(uart_irq_changed, this, i);
}

void Machine::deliver_interrupts() {
    if (interrupt_depth >= 8) return;  // a handler that re-enables and never ends its pass
    while (interrupt_flag && pic[0].output()) {
        int line = pic[0].acknowledge();
        int vector;
        if (line == 2) {
            int slave_line = pic[1].acknowledge();
            vector = pic[1].vector_base() + slave_line;
        } else {
            vector = pic[0].vector_base() + line;
        }
        bool saved = interrupt_flag;
        interrupt_flag = false;  // INTA, then the CPU clears IF as for any interrupt
        ++interrupt_depth;
        run_vector(static_cast<uint8_t>(vector), nullptr);
        --interrupt_depth;
        interrupt_flag = saved;  // IRET
        if (interrupt_depth >= 8) break;
    }
}

void Machine::hardware_default(int vector) {
    // The BIOS's handler for an interrupt nobody claimed: mask the line, end the interrupt.
    int controller, line;
    if (vector >= 0x08 && vector < 0x10) {
        controller = 0;
        line = vector - 0x08;
    } else if (vector >= 0x70 && vector < 0x78) {
        controller = 1;
        line = vector - 0x70;
    } else {
        return;
    }
    if (!(pic[controller].in_service() & (1u << line))) return;  // a software INT
    pic[controller].write(1, static_cast<uint8_t>(pic[controller].mask() | (1u << line)));
    if (controller == 1) {
        pic[1].write(0, static_cast<uint8_t>(0x60 | line));
        pic[0].write(0, 0x62);
    } else {
        pic[0].write(0, static_cast<uint8_t>(0x60 | line));
    }
}

void Machine::builtin_service(int number, Regs* regs) {
    if (!regs) {
        hardware_default(number);
        return;
    }
    Regs& r = *regs;
    switch (number) {
    case 0x10: int10(r); break;
    case 0x14: int14_bios(r); break;
    case 0x15: int15(r); break;
    case 0x16: int16(r); break;
    case 0x1A: int1a(r); break;
    case 0x21: int21(r); break;
    case 0x2F: int2f(r); break;
    default: hardware_default(number); break;
    }
}

}  // namespace pc::host
