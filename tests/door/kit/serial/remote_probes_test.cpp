// The probes, modem strings, bell and hang-up against a caller on an in-memory line, timed on
// the virtual clock.
#include "door/kit/serial/remote_probes.h"

#include <cstdlib>
#include <string>
#include <vector>

#include "door/kit/serial/serial_port.h"
#include "pc/pc.h"
#include "tests/support/kit_fixture.h"

namespace host = pc::host;

namespace {

constexpr uint16_t MODEM_CONTROL = 0x3FC;
constexpr uint8_t RTS = 0x02;
const std::string ANSI_PROBE = "\x1b[6n\b \b\b \b\b \b\b \b";
const std::string RIP_PROBE = "\x1b[!\b \b\b \b\b \b";

class RemoteProbesTest : public KitTest {
protected:
    host::Config config() override { return config_with_memory_line(); }
    static void open_remote(int32_t speed) {
        door_state.com_port = 1;
        door_state.connect_speed = speed;
        com_open(1);
        com_configure(speed, 8, 0, 1);
    }
    // Machine calls, during which the line delivers and the receive interrupt runs.
    // Machine time, a millisecond at a time: the line delivers at the port's speed.
    static void let_line_deliver() {
        for (int i = 0; i < 100; ++i) {
            host::advance_clock_ms(1);
            com_carrier();
        }
    }
    static std::string take_ring() {
        std::string bytes;
        while (com_byte_waiting()) bytes.push_back(static_cast<char>(com_read_byte()));
        return bytes;
    }
    // A modem holding what the caller sends until the door raises RTS again, which it does
    // with the first byte it sends: the reply then comes after the probe, as on a real line.
    static void hold_until_door_sends(const std::string& bytes) {
        pc::outp(MODEM_CONTROL, static_cast<uint8_t>(pc::inp(MODEM_CONTROL) & ~RTS));
        host::memory_line(1).send(bytes);
    }

    host::MemoryLine line = host::memory_line(1);
};

using Probe = int16_t (*)();

TEST_F(RemoteProbesTest, ModemStringsPauseAndTranslateCarets) {
    open_remote(38400);
    struct Case {
        const char* text;
        std::string sent;
        uint64_t ms;
    };
    const std::vector<Case> cases = {
        {"~", "", 500},
        {"AT^M", "AT\r", 150},
        {"^m", "-", 50},                // no case folding: 'm' - 64
        {"AT^", "AT", 150},             // a caret at the end sends nothing, still pauses
        {"~~~+++~~~ATH0^M", "+++ATH0\r", 3400},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const uint64_t start = host::clock_ms();
        com_send_modem_string(c.text);
        const uint64_t took = host::clock_ms() - start;
        EXPECT_EQ(line.take_received(), c.sent);
        EXPECT_GE(took, c.ms);
        EXPECT_LT(took, c.ms + 20);
    }
}

TEST_F(RemoteProbesTest, UnansweredProbesWaitByLineSpeed) {
    struct Case {
        const char* name;
        Probe probe;
        const std::string& sent;
        int32_t speed;
        uint64_t wait_ms;
    };
    const std::vector<Case> cases = {
        {"ANSI at 14400", com_probe_ansi, ANSI_PROBE, 14400, 3000},
        {"ANSI at 2400", com_probe_ansi, ANSI_PROBE, 2400, 3000},
        {"ANSI at 1200", com_probe_ansi, ANSI_PROBE, 1200, 6000},
        {"RIP at 14400", com_probe_rip, RIP_PROBE, 14400, 3000},
        {"RIP at 1200", com_probe_rip, RIP_PROBE, 1200, 6000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        com_close();
        open_remote(c.speed);
        const uint64_t start = host::clock_ms();
        EXPECT_EQ(c.probe(), 0);
        const uint64_t took = host::clock_ms() - start;
        EXPECT_GE(took, c.wait_ms - 60);   // whole seconds on DOS's clock, which moves at its ticks
        EXPECT_LT(took, c.wait_ms + 60);
        EXPECT_EQ(line.take_received(), c.sent);
    }
}

TEST_F(RemoteProbesTest, RepliesAreConsumedAndEarlierBytesDiscarded) {
    struct Case {
        const char* name;
        Probe probe;
        const char* reply;
        int16_t result;
        const char* left;
    };
    const std::vector<Case> cases = {
        {"cursor report", com_probe_ansi, "\x1b[24;80R", 1, ""},
        {"a key instead", com_probe_ansi, "x", 0, ""},
        {"a key, then more", com_probe_ansi, "xyz", 0, "yz"},
        {"RIPscrip answer", com_probe_rip, "RIPSCRIP015400", 1, ""},
        {"an ANSI answer to the RIP query", com_probe_rip, "\x1b[0c", 0, "[0c"},
    };
    open_remote(14400);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        line.send("typed before");
        let_line_deliver();
        hold_until_door_sends(c.reply);
        EXPECT_EQ(c.probe(), c.result);
        let_line_deliver();
        EXPECT_EQ(take_ring(), c.left);
        line.take_received();
    }
}

// A reply that never ends (a line that keeps sending): the probe ends when a reply that began
// at the last moment would have had its second to finish, with what is still coming left for
// the door.
TEST_F(RemoteProbesTest, AReplyThatNeverEndsEndsTheProbeAtItsTime) {
    struct Case {
        const char* name;
        Probe probe;
        char first;
        int32_t speed;
        uint64_t whole_ms;
    };
    const std::vector<Case> cases = {
        {"ANSI at 14400", com_probe_ansi, '\x1b', 14400, 4000},
        {"ANSI at 1200", com_probe_ansi, '\x1b', 1200, 7000},
        {"RIP at 14400", com_probe_rip, 'R', 14400, 4000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh machine each time: the last case's bytes are still on their way.
        host::power_off();
        door_state = DoorState{};
        door_kit_reset_for_tests();
        host::power_on(config());
        line.set_carrier(true);
        open_remote(c.speed);
        // Twice as many bytes as the line carries in that time.
        const std::size_t bytes = static_cast<std::size_t>(c.speed / 10) * c.whole_ms / 1000 * 2;
        hold_until_door_sends(c.first + std::string(bytes, 'x'));
        const uint64_t start = host::clock_ms();
        EXPECT_EQ(c.probe(), 1);
        const uint64_t took = host::clock_ms() - start;
        EXPECT_GE(took, c.whole_ms - 60);
        EXPECT_LT(took, c.whole_ms + 60);
        let_line_deliver();
        EXPECT_FALSE(take_ring().empty());
    }
}

TEST_F(RemoteProbesTest, WaitByteReturnsWhatCameOrEndsOnCarrierLoss) {
    open_remote(2400);
    line.send("A");
    let_line_deliver();
    EXPECT_EQ(com_wait_byte(1), 'A');
    const uint64_t start = host::clock_ms();
    EXPECT_EQ(com_wait_byte(2), -1);
    EXPECT_GE(host::clock_ms() - start, 1940u);  // whole seconds on DOS's clock, by its ticks
    EXPECT_EQ(com_wait_byte(0), -1);

    line.set_carrier(false);
    EXPECT_EXIT(
        {
            std::atexit([] { std::fputs("exit list ran", stderr); });
            com_wait_byte(5);
            std::fputs("returned", stderr);
        },
        ::testing::ExitedWithCode(0), "^exit list ran$");
}

TEST_F(RemoteProbesTest, HangUp) {
    struct Case {
        const char* name;
        bool carrier, drops_on_dtr;
        std::string sent;
        uint64_t ms;   // about
    };
    const std::vector<Case> cases = {
        {"the modem drops the carrier with DTR", true, true, "", 0},
        {"the modem keeps it: its own command", true, false, "+++ATH0\r", 23400},
        {"no carrier to begin with", false, false, "", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        com_close();
        line.set_carrier(c.carrier);
        line.hang_up_on_dtr_drop(c.drops_on_dtr);
        open_remote(38400);
        const uint64_t start = host::clock_ms();
        com_hang_up();
        const uint64_t took = host::clock_ms() - start;
        EXPECT_EQ(line.take_received(), c.sent);
        EXPECT_GE(took + 10, c.ms);
        EXPECT_LT(took, c.ms + 100);
        EXPECT_TRUE(line.dtr());
    }
}

TEST_F(RemoteProbesTest, RemoteBellGoesToTheCallerOnly) {
    open_remote(38400);
    door_remote_bell();
    EXPECT_EQ(line.take_received(), "\x07");
    EXPECT_EQ(host::console_output(), "");
}

TEST_F(RemoteProbesTest, LocalModeDoesNothing) {
    door_state.com_port = 1;
    com_open(1);   // connect_speed 0: a local visit
    line.send("\x1b[1;1R");
    const uint64_t start = host::clock_ms();
    EXPECT_EQ(com_probe_ansi(), 1);
    EXPECT_EQ(com_probe_rip(), 0);
    EXPECT_EQ(com_wait_byte(5), -1);
    com_send_modem_string("~~~ATH0^M");
    door_remote_bell();
    com_hang_up();
    EXPECT_LT(host::clock_ms() - start, 10u);
    EXPECT_EQ(line.take_received(), "");
    EXPECT_TRUE(line.dtr());
}

// The clock counts across midnight: a wait started a second before it lasts its length.
class MidnightProbeTest : public RemoteProbesTest {
protected:
    host::Config config() override {
        host::Config c = RemoteProbesTest::config();
        c.year = 2026, c.month = 12, c.day = 31, c.hour = 23, c.minute = 59, c.second = 59;
        return c;
    }
};

TEST_F(MidnightProbeTest, AWaitAcrossMidnightAndTheYearEndLastsItsLength) {
    open_remote(14400);
    const uint64_t start = host::clock_ms();
    EXPECT_EQ(com_probe_ansi(), 0);
    const uint64_t took = host::clock_ms() - start;
    EXPECT_GE(took, 2990u);
    EXPECT_LT(took, 3050u);
}

}  // namespace
