// The serial calls during a local visit: whatever the line does, nothing is read or sent.
#include "door/kit/serial/serial_port.h"

#include "tests/support/kit_fixture.h"

namespace host = pc::host;

namespace {

class LocalLineTest : public KitTest {
protected:
    host::Config config() override {
        host::Config c = host::test_config(dir);
        c.com[0].kind = host::LineKind::Memory;
        return c;
    }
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
    EXPECT_EQ(host::memory_line(1).take_received(), "");
    com_close();
    EXPECT_EQ(door_state.port_open, 0);
}

}  // namespace
