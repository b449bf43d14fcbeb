// The 16550A's registers as the program sees them through the port bus.
#include "machine_fixture.h"

namespace {
constexpr uint16_t COM1 = 0x3F8, COM2 = 0x2F8;
}

class Uart : public MachineTest {
protected:
    void configure(pc::host::Config& c) override { c.com[0].kind = pc::host::LineKind::Memory; }
    pc::host::MemoryLine line = pc::host::memory_line(1);
    uint8_t reg(int offset) { return pc::inp(static_cast<uint16_t>(COM1 + offset)); }
    void set(int offset, uint8_t v) { pc::outp(static_cast<uint16_t>(COM1 + offset), v); }
};

TEST_F(Uart, DivisorLatchAndLineControl) {
    set(3, 0x80);
    set(0, 0x80);                                // 300 bit/s: divisor 384
    set(1, 0x01);
    EXPECT_EQ(reg(0), 0x80);
    EXPECT_EQ(reg(1), 0x01);
    EXPECT_EQ(pc::host::uart_divisor(1), 384);
    set(3, 0x1A);                                // 7 data bits, even parity, DLAB off
    EXPECT_EQ(reg(3), 0x1A);
    set(1, 0xFF);                                // IER keeps its four bits
    EXPECT_EQ(reg(1), 0x0F);
    EXPECT_EQ(pc::host::uart_divisor(1), 384);
    set(1, 0x00);
    set(7, 0x5A);
    EXPECT_EQ(reg(7), 0x5A);                     // scratch register
}

TEST_F(Uart, InterruptIdentificationWithoutFifo) {
    set(4, 0x03);                                // DTR, RTS: the line may deliver
    EXPECT_EQ(reg(2), 0x01);                     // nothing pending
    set(1, 0x02);                                // enabling THRE with an empty holding register
    EXPECT_EQ(pc::host::uart_register(1, 2), 0x02);
    EXPECT_EQ(reg(2), 0x02);                     // reading IIR clears the THRE source
    EXPECT_EQ(reg(2), 0x01);
    set(0, 'x');
    EXPECT_EQ(reg(2), 0x02);                     // the byte left: empty again
    EXPECT_EQ(line.take_received(), "x");
    set(1, 0x03);
    line.send("ab");
    EXPECT_EQ(reg(2), 0x04);                     // received data outranks THRE
    EXPECT_EQ(reg(5) & 0x61, 0x61);              // DR, THRE, TEMT
    EXPECT_EQ(reg(0), 'a');
    EXPECT_EQ(reg(0), 'b');                      // one byte at a time, the next one moved in
    EXPECT_EQ(reg(5) & 0x01, 0x00);
}

TEST_F(Uart, FifoTriggerLevelAndTimeout) {
    set(4, 0x03);
    set(2, 0xC1);                                // FIFO on, trigger 14
    set(1, 0x01);
    EXPECT_EQ(reg(2), 0xC1);                     // FIFO bits, nothing pending
    line.send("abc");
    uint8_t first = reg(2);
    EXPECT_EQ(first & 0x0F, 0x01);               // below the trigger level: not yet
    uint8_t later = 0;
    for (int i = 0; i < 4; ++i) later = reg(2);
    EXPECT_EQ(later, 0xCC);                      // character time-out
    std::string got;
    while (reg(5) & 0x01) got.push_back(static_cast<char>(reg(0)));
    EXPECT_EQ(got, "abc");
    EXPECT_EQ(reg(2), 0xC1);
    line.send(std::string(20, 'z'));
    EXPECT_EQ(reg(2), 0xC4);                     // 16 in the FIFO: over the trigger
    set(2, 0x00);                                // FIFO off empties it
    EXPECT_EQ(pc::host::uart_register(1, 2) & 0xC0, 0x00);
}

TEST_F(Uart, ModemStatusFollowsTheLine) {
    EXPECT_EQ(reg(6), 0xB0);                     // DCD, DSR, CTS; no deltas at power-on
    line.set_carrier(false);
    EXPECT_EQ(reg(6), 0x38);                     // DCD gone, DDCD
    EXPECT_EQ(reg(6), 0x30);                     // deltas clear on read
    line.set_cts(false);
    EXPECT_EQ(reg(6), 0x21);
    EXPECT_EQ(pc::inp(COM2 + 6), 0x00);          // nothing on COM2
    set(4, 0x03);
    EXPECT_TRUE(line.dtr());
    EXPECT_TRUE(line.rts());
    set(4, 0x00);
    EXPECT_FALSE(line.dtr());
}

TEST_F(Uart, ReceiveHeldBackWithoutRtsAndLoopback) {
    line.send("q");
    EXPECT_EQ(reg(5) & 0x01, 0x00);              // RTS down: the line keeps the byte
    set(4, 0x02);
    EXPECT_EQ(reg(5) & 0x01, 0x01);
    EXPECT_EQ(reg(0), 'q');

    set(4, 0x1F);                                // loopback, all outputs up
    EXPECT_EQ(reg(6) & 0xF0, 0xF0);
    set(0, '1');
    set(0, '2');                                 // no FIFO: the second overwrites the first
    EXPECT_EQ(reg(5) & 0x03, 0x03);
    EXPECT_EQ(reg(5) & 0x02, 0x00);              // reading LSR clears the overrun
    EXPECT_EQ(reg(0), '2');
    EXPECT_EQ(line.take_received(), "");         // nothing left the chip
    EXPECT_FALSE(line.dtr());                    // the line keeps what it had before loopback
}
