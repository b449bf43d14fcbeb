// What a remote caller receives from the door, on an in-memory line at COM1 driven by the kit's
// own UART driver.
#include <string>
#include <vector>

#include "door/app/pipe_print.h"
#include "door/kit/console/door_output.h"
#include "door/kit/serial/serial_port.h"
#include "door/kit/startup/door_init.h"
#include "tests/door/app/app_test.h"

class RemoteBytesTest : public AppTest {
protected:
    pc::host::Config config() override { return config_with_memory_line(); }
    void SetUp() override {
        AppTest::SetUp();
        open_remote_caller();
    }
};

TEST_F(RemoteBytesTest, PipeCodesReachTheCallerAsAnsiSequences) {
    struct Case {
        std::string input;
        std::string received;   // starting from light grey on black
    };
    const std::vector<Case> cases = {
        {"|00Hello", "\x1b[0;1;37;40mHello"},
        {"|0101. Blue", "\x1b[0;34;40m01. Blue"},
        {"|B4|14Y", "\x1b[0;37;41m\x1b[0;1;33;41mY"},
        {"|b3x", "\x1b[0;37;46mx"},
        {"|B8 ||03 50|", "B8 |03 50|"},
        {"a|CLb", "a\x1b[2J\x1b[Hb"},
        {"one\ntwo", "one\n\rtwo"},
        {"a|0", "a|0"},
        {"\xC4\xDC", "\xC4\xDC"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("input: " + c.input);
        door_set_colour(7, 0);
        pc::host::memory_line(1).take_received();
        pipe_print(c.input.c_str());
        EXPECT_EQ(pc::host::memory_line(1).take_received(), c.received);
    }
}

TEST_F(RemoteBytesTest, ExitHandlerSendsItsClosingLinesAndKeepsDtr) {
    door_set_colour(14, 1);
    pc::host::memory_line(1).take_received();
    door_exit_handler();
    EXPECT_EQ(pc::host::memory_line(1).take_received(),
              "\x1b[0;1;36;40m\n\r" + std::string(62, ' ') + "\n\r" + std::string(47, ' ') +
                  "\n\r\n\r\x1b[0;37;40m");
    EXPECT_TRUE(pc::host::memory_line(1).dtr());
    EXPECT_FALSE(pc::host::memory_line(1).rts());
    EXPECT_EQ(door_state.port_open, 0);
}

TEST_F(RemoteBytesTest, ExitHandlerSendsNothingAfterTheCarrierIsGone) {
    pc::host::memory_line(1).set_carrier(false);
    const uint64_t before = pc::host::clock_ms();
    door_exit_handler();
    // At most the colour reset, which goes out without a look at the carrier.
    const std::string received = pc::host::memory_line(1).take_received();
    EXPECT_EQ(received.find_first_of(" \n\r"), std::string::npos) << received;
    EXPECT_GE(pc::host::clock_ms() - before, 1000u);
}
