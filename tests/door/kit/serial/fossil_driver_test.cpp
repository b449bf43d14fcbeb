// The serial calls through a FOSSIL driver on INT 14h: found by its signature, and used
// instead of the UART and the interrupt controllers.
#include "door/kit/serial/fossil_driver.h"

#include <string>
#include <vector>

#include "door/kit/serial/serial_port.h"
#include "pc/pc.h"
#include "tests/support/kit_fixture.h"

namespace host = pc::host;

namespace {

class FossilTest : public KitTest {
protected:
    host::Config config() override {
        host::Config c = host::test_config(dir);
        c.com[1].kind = host::LineKind::Memory;
        c.fossil = true;
        return c;
    }
    // A remote visit on COM2, found and opened as door_init does it.
    static void open_remote() {
        com_detect_fossil();
        ASSERT_EQ(door_state.fossil_present, 1);
        door_state.com_port = 2;
        door_state.connect_speed = 2400;
        com_open(2);
        ASSERT_EQ(door_state.port_open, 1);
        com_configure(2400, 8, 0, 1);
    }

    host::MemoryLine line = host::memory_line(2);
};

TEST_F(FossilTest, DetectedOnlyByItsSignature) {
    com_detect_fossil();
    EXPECT_EQ(door_state.fossil_present, 1);
    host::Config without = config();
    without.fossil = false;
    host::power_on(without);
    com_detect_fossil();
    EXPECT_EQ(door_state.fossil_present, 0);
}

TEST_F(FossilTest, OpensThroughTheFossilAndLeavesTheHardwareAlone) {
    const pc::FarAddress vector = pc::getvect(0x0B);
    const uint8_t masks[2] = {host::pic_mask(0), host::pic_mask(1)};
    open_remote();
    EXPECT_TRUE(line.dtr());
    EXPECT_TRUE(line.rts());
    com_set_format(7, 1, 1);   // the FOSSIL's framing stays 8N1
    com_set_fifo(14);
    EXPECT_EQ(host::uart_register(2, 3), 0x03);
    EXPECT_EQ(host::uart_fifo_control(2), 0x00);
    EXPECT_EQ(host::uart_register(2, 1), 0x00);
    EXPECT_EQ(pc::getvect(0x0B), vector);
    EXPECT_EQ(host::pic_mask(0), masks[0]);
    EXPECT_EQ(host::pic_mask(1), masks[1]);
}

TEST_F(FossilTest, SpeedsHaveTheirCodesAndOthersLeaveTheSpeed) {
    open_remote();
    struct Speed {
        int32_t speed;
        uint16_t divisor;   // what the FOSSIL set the UART to
    };
    for (const Speed& s : std::vector<Speed>{{300, 384},
                                             {1200, 96},
                                             {2400, 48},
                                             {4800, 24},
                                             {9600, 12},
                                             {19200, 6},
                                             {38400, 3},
                                             {57600, 3},     // no code: as it was
                                             {14400, 3},
                                             {0, 3}}) {
        SCOPED_TRACE(s.speed);
        com_set_speed(s.speed);
        EXPECT_EQ(host::uart_divisor(2), s.divisor);
        EXPECT_EQ(host::uart_register(2, 3), 0x03);
    }
}

TEST_F(FossilTest, BytesCarrierAndDtr) {
    open_remote();
    line.send("hi");
    EXPECT_EQ(com_byte_waiting(), 1);
    EXPECT_EQ(com_read_byte(), 'h');
    EXPECT_EQ(com_read_byte(), 'i');
    EXPECT_EQ(com_byte_waiting(), 0);
    EXPECT_EQ(com_read_byte(), 0);   // the FOSSIL gave up waiting

    // XON/XOFF was asked for: the caller's XOFF and XON steer output and are no input.
    line.send("\x13\x11");
    EXPECT_EQ(com_byte_waiting(), 0);
    com_send_string("ok");
    EXPECT_EQ(line.take_received(), "ok");

    com_set_dtr(0);
    EXPECT_FALSE(line.dtr());
    com_set_dtr(1);
    EXPECT_TRUE(line.dtr());
    EXPECT_EQ(com_carrier(), 1);
    line.set_carrier(false);
    EXPECT_EQ(com_carrier(), 0);
}

TEST_F(FossilTest, CloseKeepsDtrAndEndsTheLineForTheDoor) {
    open_remote();
    com_close();
    EXPECT_EQ(door_state.port_open, 0);
    EXPECT_TRUE(line.dtr());
    line.send("late");
    com_write_byte('x');
    com_set_dtr(0);
    EXPECT_EQ(com_byte_waiting(), 0);
    EXPECT_EQ(com_carrier(), 0);
    EXPECT_EQ(line.take_received(), "");
    EXPECT_TRUE(line.dtr());
}

}  // namespace
