// The serial calls above both back ends: during a local visit whatever the line does nothing
// is read or sent, and on a remote visit without an open port no hardware is touched.
#include "door/kit/serial/serial_port.h"

#include <string>

#include "pc/pc.h"
#include "tests/support/kit_fixture.h"

namespace host = pc::host;

namespace {

class LocalLineTest : public KitTest {
protected:
    host::Config config() override { return config_with_memory_line(); }
};

TEST_F(LocalLineTest, LocalModeResults) {
    door_state.com_port = 1;
    com_open(1);
    host::memory_line(1).send("abc");
    host::memory_line(1).set_carrier(false);
    EXPECT_EQ(com_carrier(), 1);
    EXPECT_EQ(com_byte_waiting(), 0);
    EXPECT_EQ(com_read_byte(), 0);
    com_write_byte('x');
    com_send_string("hello");
    com_set_dtr(0);
    EXPECT_EQ(host::memory_line(1).take_received(), "");
    EXPECT_TRUE(host::memory_line(1).dtr());
    com_close();
    EXPECT_EQ(door_state.port_open, 0);
}

// Everything of the machine a serial call could change.
std::string hardware_state() {
    std::string s;
    for (int com = 1; com <= 4; ++com) {
        for (int offset = 0; offset < 8; ++offset) s += static_cast<char>(host::uart_register(com, offset));
        s += static_cast<char>(host::uart_fifo_control(com));
        s += std::to_string(host::uart_divisor(com)) + ",";
        s += host::memory_line(com).dtr() ? 'D' : '-';
        s += host::memory_line(com).rts() ? 'R' : '-';
    }
    s += static_cast<char>(host::pic_mask(0));
    s += static_cast<char>(host::pic_mask(1));
    s += host::interrupt_flag() ? 'I' : '-';
    for (int n : {0x0B, 0x0C, 0x14, 0x72}) {
        const pc::FarAddress a = pc::getvect(static_cast<uint8_t>(n));
        s += std::to_string(a.segment) + ":" + std::to_string(a.offset) + ",";
    }
    return s;
}

class NoPortTest : public KitTest {
protected:
    host::Config config() override {
        host::Config c = host::test_config(dir);
        for (host::LineConfig& line : c.com) line.kind = host::LineKind::Memory;
        return c;
    }
};

TEST_F(NoPortTest, RemoteCallsWithoutAnOpenPortTouchNothing) {
    for (bool fossil : {false, true}) {
        for (bool opened_before : {false, true}) {
            SCOPED_TRACE(std::string(fossil ? "FOSSIL" : "UART") +
                         (opened_before ? ", COM1 opened and closed" : ", COM5 never opened"));
            door_state = DoorState{};
            door_kit_reset_for_tests();
            host::Config c = config();
            c.fossil = fossil;
            host::power_on(c);
            com_detect_fossil();
            door_state.connect_speed = 2400;
            if (opened_before) {
                door_state.com_port = 1;
                com_open(1);
                com_close();
            } else {
                door_state.com_port = 5;
                com_open(5);
            }
            ASSERT_EQ(door_state.port_open, 0);
            host::memory_line(1).send("abc");
            const std::string before = hardware_state();

            EXPECT_EQ(com_carrier(), 0);
            EXPECT_EQ(com_byte_waiting(), 0);
            EXPECT_EQ(com_read_byte(), -1);
            com_write_byte('x');
            com_send_string("hello");
            com_set_dtr(0);
            com_set_speed(300);
            com_set_format(7, 1, 1);
            com_set_fifo(1);
            com_configure(1200, 7, 2, 2);
            com_close();
            EXPECT_EQ(hardware_state(), before);
            EXPECT_EQ(host::memory_line(1).take_received(), "");
        }
    }
}

}  // namespace
