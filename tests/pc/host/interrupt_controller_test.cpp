// The 8259A pair on its own and the delivery of interrupts to the program's handlers.
#include "machine_fixture.h"
#include "pc/uart16550_regs.h"
#include "pc/host/devices/pic8259.h"

using pc::host::Pic8259;

TEST(Pic8259, PriorityInServiceAndEndOfInterrupt) {
    Pic8259 pic;
    pic.reset(0x08);
    pic.write(1, 0x00);
    pic.set_input(4, true);
    pic.set_input(3, true);
    ASSERT_TRUE(pic.output());
    EXPECT_EQ(pic.acknowledge(), 3);            // IR3 before IR4
    EXPECT_EQ(pic.in_service(), 0x08);
    EXPECT_FALSE(pic.output());                  // IR4 waits for IR3's end of interrupt
    pic.write(0, 0x20);                          // non-specific EOI
    EXPECT_EQ(pic.in_service(), 0x00);
    ASSERT_TRUE(pic.output());
    EXPECT_EQ(pic.acknowledge(), 4);
    pic.set_input(1, true);                      // a higher priority gets through meanwhile
    EXPECT_TRUE(pic.output());
}

TEST(Pic8259, MaskEdgesAndRegisterReads) {
    Pic8259 pic;
    pic.reset(0x08);
    pic.write(1, 0x10);                          // IR4 masked
    pic.set_input(4, true);
    EXPECT_FALSE(pic.output());
    EXPECT_EQ(pic.read(0), 0x10);                // IRR by default
    pic.write(1, 0x00);
    EXPECT_EQ(pic.read(1), 0x00);
    ASSERT_TRUE(pic.output());
    pic.acknowledge();
    pic.write(0, 0x0B);                          // OCW3: read ISR
    EXPECT_EQ(pic.read(0), 0x10);
    pic.write(0, 0x20);
    EXPECT_FALSE(pic.output());                  // the line stayed high: no new edge
    pic.set_input(4, false);
    pic.set_input(4, true);
    EXPECT_TRUE(pic.output());
    pic.set_input(4, false);                     // withdrawn before it was served
    EXPECT_FALSE(pic.output());
}

namespace {
int calls = 0;
int depth = 0, max_depth = 0;
bool flag_inside = true;
uint8_t isr_inside[2] = {0, 0};
bool send_eoi = true;
bool on_slave = false;
uint16_t base = pc::COM_PORT_BASES[0];

void handler() {
    ++calls;
    max_depth = std::max(max_depth, ++depth);
    flag_inside = pc::host::interrupt_flag();
    isr_inside[0] = pc::host::pic_in_service(0);
    isr_inside[1] = pc::host::pic_in_service(1);
    // Drain; the machine calls inside do not re-enter.
    while (pc::inp(base + pc::UART_LSR) & pc::UART_LSR_DR) pc::inp(base + pc::UART_RBR);
    if (send_eoi) {
        if (on_slave) pc::outp(0xA0, 0x20);
        pc::outp(0x20, 0x20);
    }
    --depth;
}
}  // namespace

class InterruptDelivery : public MachineTest {
protected:
    void configure(pc::host::Config& c) override {
        c.com[0].kind = pc::host::LineKind::Memory;
        c.com[0].irq = irq;
    }
    void SetUp() override {
        MachineTest::SetUp();
        calls = depth = max_depth = 0;
        send_eoi = true;
        on_slave = irq >= 8;
        int vector = irq < 8 ? 8 + irq : 0x68 + irq;
        pc::setvect(static_cast<uint8_t>(vector), handler);
        pc::outp(base + pc::UART_IER, pc::UART_IER_RDI);
        pc::outp(base + pc::UART_MCR, pc::UART_MCR_DTR | pc::UART_MCR_RTS | pc::UART_MCR_OUT2);
        uint16_t mask_port = irq < 8 ? 0x21 : 0xA1;
        pc::outp(mask_port, static_cast<uint8_t>(pc::inp(mask_port) & ~(1 << (irq % 8))));
    }
    void arrive(const char* bytes) {
        pc::host::memory_line(1).send(bytes);
        pc::host::advance_clock_ms(5);           // a few character times at 9600 bit/s
        pc::inp(0x80);                           // any machine call lets the machine catch up
    }
    int irq = 4;
};

TEST_F(InterruptDelivery, RunsBetweenCallsWithTheFlagClearAndIsNotReentered) {
    arrive("ab");
    EXPECT_EQ(calls, 1);
    EXPECT_FALSE(flag_inside);
    EXPECT_EQ(max_depth, 1);
    EXPECT_EQ(isr_inside[0], 0x10);
    EXPECT_TRUE(pc::host::interrupt_flag());     // IRET put it back
    EXPECT_EQ(pc::host::pic_in_service(0), 0x00);
}

TEST_F(InterruptDelivery, HeldOffByFlagMaskOut2AndMissingEoi) {
    pc::disable();
    arrive("a");
    EXPECT_EQ(calls, 0);
    pc::enable();
    EXPECT_EQ(calls, 1);

    pc::outp(0x21, pc::inp(0x21) | 0x10);
    arrive("b");
    EXPECT_EQ(calls, 1);
    pc::outp(0x21, pc::inp(0x21) & ~0x10);
    EXPECT_EQ(calls, 2);

    pc::outp(base + 4, 0x03);                    // OUT2 down: the line never reaches IRQ 4
    arrive("c");
    EXPECT_EQ(calls, 2);
    pc::outp(base + 4, 0x0B);
    EXPECT_EQ(calls, 3);

    send_eoi = false;
    arrive("d");
    EXPECT_EQ(calls, 4);
    arrive("e");                                 // in service: IRQ 4 waits for its EOI
    EXPECT_EQ(calls, 4);
    send_eoi = true;
    pc::outp(0x20, 0x20);
    pc::inp(0x80);
    EXPECT_EQ(calls, 5);
}

TEST_F(InterruptDelivery, ABuiltinHandlerMasksAnUnclaimedLine) {
    pc::setvect(0x0C, pc::FarAddress{0xF000, 0x1000 + 16 * 0x0C});
    arrive("a");
    EXPECT_EQ(calls, 0);
    EXPECT_EQ(pc::host::pic_mask(0) & 0x10, 0x10);
    EXPECT_EQ(pc::host::pic_in_service(0), 0);
}

class SlaveDelivery : public InterruptDelivery {
protected:
    void configure(pc::host::Config& c) override {
        irq = 10;
        InterruptDelivery::configure(c);
    }
};

TEST_F(SlaveDelivery, CascadesThroughMasterIrq2) {
    arrive("z");
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(isr_inside[1], 0x04);
    EXPECT_EQ(isr_inside[0], 0x04);              // the master serves its IR2 meanwhile
    EXPECT_EQ(pc::host::pic_in_service(0), 0);
    EXPECT_EQ(pc::host::pic_in_service(1), 0);
    pc::outp(0x21, pc::inp(0x21) | 0x04);        // masking the cascade holds the slave off
    arrive("y");
    EXPECT_EQ(calls, 1);
}
