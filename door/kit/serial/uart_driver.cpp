// The kit's own UART driver: the port table, the 8259 lines, the receive interrupt with its
// ring, and polled transmit with a time allowance on the BIOS tick count.
#include "door/kit/serial/uart_driver.h"

#include "door/kit/serial/caller_limits.h"
#include "door/kit/startup/door_state.h"
#include "pc/cpu.h"
#include "pc/uart16550_regs.h"

volatile uint8_t rx_buffer[RX_BUFFER_SIZE];
volatile uint16_t rx_head = 0;
volatile uint16_t rx_tail = 0;
volatile uint16_t uart_base = 0;
volatile uint16_t irq_on_slave = 0;
volatile uint16_t xon_xoff_flow = 1;
volatile uint16_t tx_paused = 0;
volatile uint16_t rx_held = 0;
uint16_t cts_flow = 1;
uint16_t irq_vector = 0;
uint16_t pic_mask_bit = 0;
uint16_t pic_port = 0;
pc::FarAddress saved_vector;

void uart_driver_reset_for_tests() {
    rx_head = 0;
    rx_tail = 0;
    uart_base = 0;
    irq_on_slave = 0;
    xon_xoff_flow = 1;
    tx_paused = 0;
    rx_held = 0;
    cts_flow = 1;
    irq_vector = 0;
    pic_mask_bit = 0;
    pic_port = 0;
    saved_vector = {};
}

namespace {

struct PortEntry {
    uint16_t irq;
    uint8_t vector;
};
constexpr PortEntry PORTS[4] = {{4, 0x0C}, {3, 0x0B}, {4, 0x0C}, {3, 0x0B}};

constexpr uint16_t MASTER_PIC = 0x20, SLAVE_PIC = 0xA0;
constexpr uint8_t END_OF_INTERRUPT = 0x20;

constexpr uint8_t XON = 0x11, XOFF = 0x13;

uint8_t reg(uint16_t offset) { return pc::inp(static_cast<uint16_t>(uart_base + offset)); }
void set_reg(uint16_t offset, uint8_t value) {
    pc::outp(static_cast<uint16_t>(uart_base + offset), value);
}

// DTR up, and OUT2, which lets the UART's interrupt onto the bus; RTS too unless the ring holds
// the line back. Called with interrupts off, so that the handler's RTS cannot be overwritten
// with a modem control value read before it.
void raise_modem_outputs() {
    uint8_t outputs = pc::UART_MCR_DTR | pc::UART_MCR_OUT2;
    if (!rx_held) outputs |= pc::UART_MCR_RTS;
    set_reg(pc::UART_MCR, static_cast<uint8_t>(reg(pc::UART_MCR) | outputs));
}

uint16_t unread_bytes() {
    return static_cast<uint16_t>((rx_head - rx_tail + RX_BUFFER_SIZE) % RX_BUFFER_SIZE);
}

// The line the port's interrupt arrives on. A board's "IRQ 2" is the bus line that an AT
// routes to line 9 of the second controller; its own line 2 carries that controller and
// must never be masked by a serial driver.
uint16_t interrupt_line(const PortEntry& entry) {
    const int16_t line = door_state.irq_override;
    if (line == 2) return 9;
    if (line >= 1 && line <= 15) return static_cast<uint16_t>(line);
    return entry.irq;
}

void store_received(uint8_t byte) {
    const uint16_t next = static_cast<uint16_t>((rx_head + 1) % RX_BUFFER_SIZE);
    // A full ring keeps its unread bytes and its place: the new byte is the one lost.
    if (next == rx_tail) return;
    rx_buffer[rx_head] = byte;
    rx_head = next;
    // Nearly full: RTS down, and the modem holds the caller's next bytes until the door has
    // read most of these, so that a paste longer than the ring loses nothing.
    if (!rx_held && unread_bytes() > RX_HOLD_ABOVE) {
        rx_held = 1;
        set_reg(pc::UART_MCR, static_cast<uint8_t>(reg(pc::UART_MCR) & ~pc::UART_MCR_RTS));
    }
}

}  // namespace

void uart_open(int16_t port) {
    const PortEntry& entry = PORTS[port - 1];
    const uint16_t line = interrupt_line(entry);
    irq_on_slave = line > 7 ? 1 : 0;
    pic_port = irq_on_slave ? SLAVE_PIC : MASTER_PIC;
    uart_base = pc::COM_PORT_BASES[port - 1];
    irq_vector = line == entry.irq ? entry.vector
                                   : static_cast<uint16_t>(line < 8 ? line + 0x08 : line + 0x68);
    pic_mask_bit = static_cast<uint16_t>(1u << (line % 8));

    // Whatever the UART held from before is read away, so that no stale condition is pending.
    reg(pc::UART_RBR);
    reg(pc::UART_IIR);

    pc::disable();
    saved_vector = pc::getvect(static_cast<uint8_t>(irq_vector));
    pc::setvect(static_cast<uint8_t>(irq_vector), com_receive_interrupt);
    rx_head = 0;
    rx_tail = 0;
    rx_held = 0;
    raise_modem_outputs();
    set_reg(pc::UART_IER, pc::UART_IER_RDI);
    const uint16_t mask_port = static_cast<uint16_t>(pic_port + 1);
    pc::outp(mask_port, static_cast<uint8_t>(pc::inp(mask_port) & ~pic_mask_bit));
    pc::enable();

    uart_set_fifo(14);
}

void uart_close() {
    uart_set_fifo(0);
    pc::disable();
    const uint16_t mask_port = static_cast<uint16_t>(pic_port + 1);
    pc::outp(mask_port, static_cast<uint8_t>(pc::inp(mask_port) | pic_mask_bit));
    set_reg(pc::UART_IER, 0);
    set_reg(pc::UART_MCR, static_cast<uint8_t>(reg(pc::UART_MCR) & ~pc::UART_MCR_OUT2));
    pc::setvect(static_cast<uint8_t>(irq_vector), saved_vector);
    pc::enable();
    // DTR stays up: the board keeps the caller on the line.
    set_reg(pc::UART_MCR, static_cast<uint8_t>(reg(pc::UART_MCR) & ~pc::UART_MCR_RTS));
}

void uart_set_speed(int32_t speed) {
    int32_t divisor = pc::UART_BAUD_BASE / speed;
    // Faster than the UART can go: its fastest rate, never the undefined divisor 0.
    if (divisor < 1) divisor = 1;
    pc::disable();
    const uint8_t line_control = reg(pc::UART_LCR);
    set_reg(pc::UART_LCR, static_cast<uint8_t>(line_control | pc::UART_LCR_DLAB));
    set_reg(pc::UART_DLL, static_cast<uint8_t>(divisor & 0xFF));
    set_reg(pc::UART_DLM, static_cast<uint8_t>((divisor >> 8) & 0xFF));
    set_reg(pc::UART_LCR, line_control);
    pc::enable();
}

void uart_set_format(int16_t data_bits, int16_t parity, int16_t stop_bits) {
    if (data_bits < 5 || data_bits > 8 || parity < 0 || parity > 2 || stop_bits < 1 || stop_bits > 2)
        return;
    uint8_t line_control = static_cast<uint8_t>(pc::UART_LCR_WLEN5 + data_bits - 5);
    if (stop_bits == 2) line_control |= pc::UART_LCR_STOP;
    if (parity == 1) line_control |= pc::UART_LCR_PARITY | pc::UART_LCR_EPAR;
    if (parity == 2) line_control |= pc::UART_LCR_PARITY;
    pc::disable();
    set_reg(pc::UART_LCR, line_control);
    pc::enable();
}

void uart_set_fifo(int16_t trigger_level) {
    uint8_t control = 0x00;  // FIFOs off
    switch (trigger_level) {
    case 1: control = pc::UART_FCR_ITL_1 | pc::UART_FCR_FE; break;
    case 4: control = pc::UART_FCR_ITL_4 | pc::UART_FCR_FE; break;
    case 8: control = pc::UART_FCR_ITL_8 | pc::UART_FCR_FE; break;
    case 14: control = pc::UART_FCR_ITL_14 | pc::UART_FCR_FE; break;
    default: break;
    }
    set_reg(pc::UART_FCR, control);
}

// Runs with interrupts disabled and never enables them. One pass takes everything the UART
// holds, XON and XOFF included, so no byte waits for an interrupt that will not come.
void com_receive_interrupt() {
    if ((reg(pc::UART_IIR) & (pc::UART_IIR_NO_INT | pc::UART_IIR_ID)) == pc::UART_IIR_RDI) {
        do {
            const uint8_t byte = reg(pc::UART_RBR);
            if (xon_xoff_flow && byte == XOFF) {
                tx_paused = 1;
            } else if (xon_xoff_flow && byte == XON) {
                tx_paused = 0;
            } else {
                tx_paused = 0;
                store_received(byte);
            }
        } while (reg(pc::UART_LSR) & pc::UART_LSR_DR);
    }
    if (irq_on_slave) pc::outp(SLAVE_PIC, END_OF_INTERRUPT);
    pc::outp(MASTER_PIC, END_OF_INTERRUPT);
}

int16_t rx_buffer_take() {
    const uint16_t tail = rx_tail;
    if (rx_head == tail) return -1;
    const uint8_t byte = rx_buffer[tail];
    rx_tail = static_cast<uint16_t>((tail + 1) % RX_BUFFER_SIZE);
    if (rx_held && unread_bytes() < RX_RELEASE_BELOW) {
        pc::disable();
        rx_held = 0;
        set_reg(pc::UART_MCR, static_cast<uint8_t>(reg(pc::UART_MCR) | pc::UART_MCR_RTS));
        pc::enable();
    }
    return byte;
}

int16_t uart_byte_waiting() { return rx_head != rx_tail ? 1 : 0; }

int16_t uart_carrier() { return (reg(pc::UART_MSR) & pc::UART_MSR_DCD) ? 1 : 0; }

void uart_set_dtr(int16_t raise) {
    pc::disable();   // the handler may change RTS in the same register
    const uint8_t control = reg(pc::UART_MCR);
    set_reg(pc::UART_MCR, static_cast<uint8_t>(raise ? control | pc::UART_MCR_DTR
                                                    : control & ~pc::UART_MCR_DTR));
    pc::enable();
}

// Every byte leaves through here: the caller waits until the UART has taken it, or until
// the allowance is used up, when the byte is dropped without a word. Whatever holds the byte
// back (CTS down, the caller's XOFF, a UART that never empties), the caller's limits hold
// meanwhile, and one that ends the visit gives up what is held; so does a lost carrier.
void uart_send_byte(uint8_t byte) {
    TransmitAllowance allowance;
    HeldOutputWatch held;
    pc::disable();
    raise_modem_outputs();
    pc::enable();
    if (cts_flow) {
        for (;;) {
            const uint8_t status = reg(pc::UART_MSR);
            if (status & pc::UART_MSR_CTS) break;
            if (!(status & pc::UART_MSR_DCD)) return;
            if (!allowance.left() || !held.keep_waiting()) return;
        }
    }
    // A caller's XOFF holds output for as long as the caller stays on the line, and within
    // his limits.
    if (xon_xoff_flow && tx_paused) {
        while (tx_paused && (reg(pc::UART_MSR) & pc::UART_MSR_DCD))
            if (!held.keep_waiting()) return;
    }
    while (!(reg(pc::UART_LSR) & pc::UART_LSR_THRE))
        if (!allowance.left() || !held.keep_waiting()) return;
    pc::disable();
    set_reg(pc::UART_THR, byte);
    pc::enable();
    held.sent();
}
