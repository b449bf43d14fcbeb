// The 16550A's registers as the program sees them through the port bus.
#include "machine_fixture.h"
#include "pc/uart16550_regs.h"

using namespace pc;  // the data sheet's register names

namespace {
constexpr uint16_t COM1 = COM_PORT_BASES[0], COM2 = COM_PORT_BASES[1];
}

class Uart : public MachineTest {
protected:
    void configure(pc::host::Config& c) override { c.com[0].kind = pc::host::LineKind::Memory; }
    pc::host::MemoryLine line = pc::host::memory_line(1);
    uint8_t reg(int offset) { return pc::inp(static_cast<uint16_t>(COM1 + offset)); }
    void set(int offset, uint8_t v) { pc::outp(static_cast<uint16_t>(COM1 + offset), v); }
};

TEST_F(Uart, DivisorLatchAndLineControl) {
    set(UART_LCR, UART_LCR_DLAB);
    set(UART_DLL, 0x80);                         // 300 bit/s: divisor 384
    set(UART_DLM, 0x01);
    EXPECT_EQ(reg(UART_DLL), 0x80);
    EXPECT_EQ(reg(UART_DLM), 0x01);
    EXPECT_EQ(pc::host::uart_divisor(1), 384);
    constexpr uint8_t SEVEN_EVEN = 0x02 | UART_LCR_PARITY | UART_LCR_EPAR;
    set(UART_LCR, SEVEN_EVEN);                   // 7 data bits, even parity, DLAB off
    EXPECT_EQ(reg(UART_LCR), 0x1A);
    set(UART_IER, 0xFF);                         // IER keeps its four bits
    EXPECT_EQ(reg(UART_IER), UART_IER_ALL);
    EXPECT_EQ(pc::host::uart_divisor(1), 384);
    set(UART_IER, 0x00);
    set(UART_SCR, 0x5A);
    EXPECT_EQ(reg(UART_SCR), 0x5A);
}

TEST_F(Uart, InterruptIdentificationWithoutFifo) {
    set(UART_MCR, UART_MCR_DTR | UART_MCR_RTS);  // the line may deliver
    EXPECT_EQ(reg(UART_IIR), UART_IIR_NO_INT);
    set(UART_IER, UART_IER_THRI);                // enabled with an empty holding register
    EXPECT_EQ(pc::host::uart_register(1, UART_IIR), UART_IIR_THRI);
    EXPECT_EQ(reg(UART_IIR), UART_IIR_THRI);     // reading IIR clears the THRE source
    EXPECT_EQ(reg(UART_IIR), UART_IIR_NO_INT);
    set(UART_THR, 'x');
    EXPECT_EQ(reg(UART_IIR), UART_IIR_THRI);     // the byte left: empty again
    EXPECT_EQ(line.take_received(), "x");
    set(UART_IER, UART_IER_RDI | UART_IER_THRI);
    line.send("ab");
    EXPECT_EQ(reg(UART_IIR), UART_IIR_RDI);      // received data outranks THRE
    constexpr uint8_t READY_AND_EMPTY = UART_LSR_DR | UART_LSR_THRE | UART_LSR_TEMT;
    EXPECT_EQ(reg(UART_LSR) & READY_AND_EMPTY, READY_AND_EMPTY);
    EXPECT_EQ(reg(UART_RBR), 'a');
    EXPECT_EQ(reg(UART_LSR) & UART_LSR_DR, 0x00);  // the next one is still on the line
    pc::host::advance_clock_ms(2);               // a character at 9600 bit/s takes 1.04 ms
    EXPECT_EQ(reg(UART_RBR), 'b');               // one byte at a time
    EXPECT_EQ(reg(UART_LSR) & UART_LSR_DR, 0x00);
}

TEST_F(Uart, FifoTriggerLevelAndTimeout) {
    set(UART_MCR, UART_MCR_DTR | UART_MCR_RTS);
    set(UART_FCR, UART_FCR_ITL_14 | UART_FCR_FE);
    set(UART_IER, UART_IER_RDI);
    EXPECT_EQ(reg(UART_IIR), UART_IIR_FIFO | UART_IIR_NO_INT);
    line.send("abc");
    pc::host::advance_clock_ms(3);               // three characters at 9600 bit/s
    EXPECT_EQ(reg(UART_IIR), UART_IIR_FIFO | UART_IIR_NO_INT);  // below the trigger level
    pc::host::advance_clock_ms(3);
    EXPECT_EQ(reg(UART_IIR), UART_IIR_FIFO | UART_IIR_NO_INT);  // 3.8 characters after the last
    pc::host::advance_clock_ms(1);
    EXPECT_EQ(reg(UART_IIR), UART_IIR_FIFO | UART_IIR_CTI);     // four: the character time-out
    std::string got;
    while (reg(UART_LSR) & UART_LSR_DR) got.push_back(static_cast<char>(reg(UART_RBR)));
    EXPECT_EQ(got, "abc");
    EXPECT_EQ(reg(UART_IIR), UART_IIR_FIFO | UART_IIR_NO_INT);
    line.send(std::string(20, 'z'));
    pc::host::advance_clock_ms(13);              // twelve and a half characters: under 14
    EXPECT_EQ(reg(UART_IIR), UART_IIR_FIFO | UART_IIR_NO_INT);
    pc::host::advance_clock_ms(2);
    EXPECT_EQ(reg(UART_IIR), UART_IIR_FIFO | UART_IIR_RDI);     // fifteen: over the trigger
    pc::host::advance_clock_ms(10);
    EXPECT_EQ(reg(UART_IIR), UART_IIR_FIFO | UART_IIR_CTI);     // full, the line holds the rest
    int in_fifo = 0;
    for (; reg(UART_LSR) & UART_LSR_DR; ++in_fifo) reg(UART_RBR);
    EXPECT_EQ(in_fifo, 17);                      // 16, and the one that waited for room
    set(UART_FCR, 0x00);                         // FIFO off empties it
    EXPECT_EQ(pc::host::uart_register(1, UART_IIR) & UART_IIR_FIFO, 0x00);
}

TEST_F(Uart, ModemStatusFollowsTheLine) {
    EXPECT_EQ(reg(UART_MSR), UART_MSR_DCD | UART_MSR_DSR | UART_MSR_CTS);  // no deltas yet
    line.set_carrier(false);
    EXPECT_EQ(reg(UART_MSR), UART_MSR_DSR | UART_MSR_CTS | UART_MSR_DDCD);
    EXPECT_EQ(reg(UART_MSR), UART_MSR_DSR | UART_MSR_CTS);  // deltas clear on read
    line.set_cts(false);
    EXPECT_EQ(reg(UART_MSR), UART_MSR_DSR | UART_MSR_DCTS);
    EXPECT_EQ(pc::inp(COM2 + UART_MSR), 0x00);   // nothing on COM2
    set(UART_MCR, UART_MCR_DTR | UART_MCR_RTS);
    EXPECT_TRUE(line.dtr());
    EXPECT_TRUE(line.rts());
    set(UART_MCR, 0x00);
    EXPECT_FALSE(line.dtr());
}

TEST_F(Uart, ReceiveHeldBackWithoutRtsAndLoopback) {
    line.send("q");
    EXPECT_EQ(reg(UART_LSR) & UART_LSR_DR, 0x00);  // RTS down: the line keeps the byte
    set(UART_MCR, UART_MCR_RTS);
    EXPECT_EQ(reg(UART_LSR) & UART_LSR_DR, UART_LSR_DR);
    EXPECT_EQ(reg(UART_RBR), 'q');

    set(UART_MCR, UART_MCR_ALL);                 // loopback, all outputs up
    EXPECT_EQ(reg(UART_MSR) & UART_MSR_LINES, UART_MSR_LINES);
    set(UART_THR, '1');
    set(UART_THR, '2');                          // no FIFO: the second overwrites the first
    EXPECT_EQ(reg(UART_LSR) & (UART_LSR_DR | UART_LSR_OE), UART_LSR_DR | UART_LSR_OE);
    EXPECT_EQ(reg(UART_LSR) & UART_LSR_OE, 0x00);  // reading LSR clears the overrun
    EXPECT_EQ(reg(UART_RBR), '2');
    EXPECT_EQ(line.take_received(), "");         // nothing left the chip
    EXPECT_FALSE(line.dtr());                    // the line keeps what it had before loopback
}

// A line or modem status interrupt lasts until the program reads that status register.
TEST_F(Uart, ReadingTheStatusThatInterruptedEndsTheInterrupt) {
    set(UART_MCR, UART_MCR_DTR | UART_MCR_RTS);
    reg(UART_MSR);                               // the changes of raising the outputs
    set(UART_IER, UART_IER_MSI | UART_IER_RLSI);
    EXPECT_EQ(reg(UART_IIR), UART_IIR_NO_INT);
    line.set_carrier(false);
    EXPECT_EQ(reg(UART_IIR), UART_IIR_MSI);
    EXPECT_EQ(reg(UART_LSR) & UART_LSR_INT_ANY, 0);  // the other status leaves it
    EXPECT_EQ(reg(UART_IIR), UART_IIR_MSI);
    EXPECT_EQ(reg(UART_MSR) & UART_MSR_DDCD, UART_MSR_DDCD);
    EXPECT_EQ(reg(UART_IIR), UART_IIR_NO_INT);

    set(UART_MCR, UART_MCR_LOOP);                // loopback: the receiver can be outrun
    reg(UART_MSR);
    set(UART_THR, 'a');
    set(UART_THR, 'b');                          // no FIFO: the second byte overruns the first
    EXPECT_EQ(reg(UART_IIR), UART_IIR_RLSI);
    EXPECT_EQ(reg(UART_MSR) & UART_MSR_ANY_DELTA, 0);
    EXPECT_EQ(reg(UART_IIR), UART_IIR_RLSI);
    EXPECT_EQ(reg(UART_LSR) & UART_LSR_OE, UART_LSR_OE);
    EXPECT_EQ(reg(UART_IIR), UART_IIR_NO_INT);
    EXPECT_EQ(reg(UART_LSR) & UART_LSR_OE, 0);
}
