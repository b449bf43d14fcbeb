// The kit's own UART driver: the port table, the 8259 lines, the receive interrupt with its
// ring, and polled transmit with a time allowance on the BIOS tick count.
#include "door/kit/serial/uart_driver.h"

#include "door/kit/startup/door_state.h"
#include "pc/cpu.h"

volatile uint8_t rx_buffer[RX_BUFFER_SIZE];
volatile uint16_t rx_head = 0;
volatile uint16_t rx_tail = 0;
volatile uint16_t uart_base = 0;
volatile uint16_t irq_on_slave = 0;
volatile uint16_t xon_xoff_flow = 1;
volatile uint16_t tx_paused = 0;
uint16_t cts_flow = 1;
uint16_t irq_vector = 0;
uint16_t pic_mask_bit = 0;
uint16_t pic_port = 0;
pc::FarAddress saved_vector;

namespace {

struct PortEntry {
    uint16_t base;
    uint16_t irq;
    uint8_t vector;
};
constexpr PortEntry PORTS[4] = {
    {0x3F8, 4, 0x0C},
    {0x2F8, 3, 0x0B},
    {0x3E8, 4, 0x0C},
    {0x2E8, 3, 0x0B},
};

// Register offsets from the base, and the bits used.
constexpr uint16_t RBR = 0, THR = 0, DLL = 0, IER = 1, DLM = 1, IIR = 2, FCR = 2, LCR = 3,
                   MCR = 4, LSR = 5, MSR = 6;
constexpr uint8_t LCR_DLAB = 0x80;
constexpr uint8_t MCR_DTR = 0x01, MCR_RTS = 0x02, MCR_OUT2 = 0x08;
constexpr uint8_t LSR_DATA_READY = 0x01, LSR_THR_EMPTY = 0x20;
constexpr uint8_t MSR_CTS = 0x10, MSR_DCD = 0x80;
constexpr uint8_t IER_RECEIVED_DATA = 0x01;
constexpr uint8_t IIR_ID_MASK = 0x07, IIR_RECEIVED_DATA = 0x04;  // a FIFO time-out ends in 100b too

constexpr uint16_t MASTER_PIC = 0x20, SLAVE_PIC = 0xA0;
constexpr uint8_t END_OF_INTERRUPT = 0x20;

constexpr uint8_t XON = 0x11, XOFF = 0x13;

// About 119 seconds of tick changes before a byte that cannot leave is given up.
constexpr int16_t TRANSMIT_ALLOWANCE_TICKS = 2160;
constexpr int32_t UART_CLOCK_BPS = 115200;

uint8_t reg(uint16_t offset) { return pc::inp(static_cast<uint16_t>(uart_base + offset)); }
void set_reg(uint16_t offset, uint8_t value) {
    pc::outp(static_cast<uint16_t>(uart_base + offset), value);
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
}

uint16_t tick_count() { return pc::peekw(pc::BIOS_DATA_SEGMENT, pc::BDA_TICK_COUNT); }

// Counts changes of the tick count, so a wait is bounded whatever the processor's speed.
class TransmitAllowance {
public:
    TransmitAllowance() : last_(tick_count()) {}
    // False once the allowance is used up.
    bool left() {
        const uint16_t now = tick_count();
        if (now != last_) {
            last_ = now;
            --ticks_left_;
        }
        return ticks_left_ > 0;
    }

private:
    uint16_t last_;
    int16_t ticks_left_ = TRANSMIT_ALLOWANCE_TICKS;
};

}  // namespace

void uart_open(int16_t port) {
    const PortEntry& entry = PORTS[port - 1];
    const uint16_t line = interrupt_line(entry);
    irq_on_slave = line > 7 ? 1 : 0;
    pic_port = irq_on_slave ? SLAVE_PIC : MASTER_PIC;
    uart_base = entry.base;
    irq_vector = line == entry.irq ? entry.vector
                                   : static_cast<uint16_t>(line < 8 ? line + 0x08 : line + 0x68);
    pic_mask_bit = static_cast<uint16_t>(1u << (line % 8));

    // Whatever the UART held from before is read away, so that no stale condition is pending.
    reg(RBR);
    reg(IIR);

    pc::disable();
    saved_vector = pc::getvect(static_cast<uint8_t>(irq_vector));
    pc::setvect(static_cast<uint8_t>(irq_vector), com_receive_interrupt);
    rx_head = 0;
    rx_tail = 0;
    set_reg(MCR, static_cast<uint8_t>(reg(MCR) | MCR_DTR | MCR_RTS | MCR_OUT2));
    set_reg(IER, IER_RECEIVED_DATA);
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
    set_reg(IER, 0);
    set_reg(MCR, static_cast<uint8_t>(reg(MCR) & ~MCR_OUT2));
    pc::setvect(static_cast<uint8_t>(irq_vector), saved_vector);
    pc::enable();
    // DTR stays up: the board keeps the caller on the line.
    set_reg(MCR, static_cast<uint8_t>(reg(MCR) & ~MCR_RTS));
}

void uart_set_speed(int32_t speed) {
    int32_t divisor = UART_CLOCK_BPS / speed;
    // Faster than the UART can go: its fastest rate, never the undefined divisor 0.
    if (divisor < 1) divisor = 1;
    pc::disable();
    const uint8_t line_control = reg(LCR);
    set_reg(LCR, static_cast<uint8_t>(line_control | LCR_DLAB));
    set_reg(DLL, static_cast<uint8_t>(divisor & 0xFF));
    set_reg(DLM, static_cast<uint8_t>((divisor >> 8) & 0xFF));
    set_reg(LCR, line_control);
    pc::enable();
}

void uart_set_format(int16_t data_bits, int16_t parity, int16_t stop_bits) {
    if (data_bits < 5 || data_bits > 8 || parity < 0 || parity > 2 || stop_bits < 1 || stop_bits > 2)
        return;
    uint8_t line_control = static_cast<uint8_t>(data_bits - 5);
    if (stop_bits == 2) line_control |= 0x04;
    if (parity == 1) line_control |= 0x18;
    if (parity == 2) line_control |= 0x08;
    pc::disable();
    set_reg(LCR, line_control);
    pc::enable();
}

void uart_set_fifo(int16_t trigger_level) {
    uint8_t control = 0x00;
    switch (trigger_level) {
    case 1: control = 0x01; break;
    case 4: control = 0x41; break;
    case 8: control = 0x81; break;
    case 14: control = 0xC1; break;
    default: break;
    }
    set_reg(FCR, control);
}

// Runs with interrupts disabled and never enables them. One pass takes everything the UART
// holds, XON and XOFF included, so no byte waits for an interrupt that will not come.
void com_receive_interrupt() {
    if ((reg(IIR) & IIR_ID_MASK) == IIR_RECEIVED_DATA) {
        do {
            const uint8_t byte = reg(RBR);
            if (xon_xoff_flow && byte == XOFF) {
                tx_paused = 1;
            } else if (xon_xoff_flow && byte == XON) {
                tx_paused = 0;
            } else {
                tx_paused = 0;
                store_received(byte);
            }
        } while (reg(LSR) & LSR_DATA_READY);
    }
    if (irq_on_slave) pc::outp(SLAVE_PIC, END_OF_INTERRUPT);
    pc::outp(MASTER_PIC, END_OF_INTERRUPT);
}

int16_t rx_buffer_take() {
    const uint16_t tail = rx_tail;
    if (rx_head == tail) return -1;
    const uint8_t byte = rx_buffer[tail];
    rx_tail = static_cast<uint16_t>((tail + 1) % RX_BUFFER_SIZE);
    return byte;
}

int16_t uart_byte_waiting() { return rx_head != rx_tail ? 1 : 0; }

int16_t uart_carrier() { return (reg(MSR) & MSR_DCD) ? 1 : 0; }

void uart_set_dtr(int16_t raise) {
    const uint8_t control = reg(MCR);
    set_reg(MCR, static_cast<uint8_t>(raise ? control | MCR_DTR : control & ~MCR_DTR));
}

// Every byte leaves through here: the caller waits until the UART has taken it, or until
// the allowance is used up, when the byte is dropped without a word.
void uart_send_byte(uint8_t byte) {
    TransmitAllowance allowance;
    set_reg(MCR, static_cast<uint8_t>(reg(MCR) | MCR_DTR | MCR_RTS | MCR_OUT2));
    if (cts_flow) {
        while (!(reg(MSR) & MSR_CTS))
            if (!allowance.left()) return;
    }
    // A caller's XOFF holds output for as long as the caller stays on the line.
    if (xon_xoff_flow) {
        while (tx_paused && (reg(MSR) & MSR_DCD)) {
        }
    }
    while (!(reg(LSR) & LSR_THR_EMPTY))
        if (!allowance.left()) return;
    pc::disable();
    set_reg(THR, byte);
    pc::enable();
}
