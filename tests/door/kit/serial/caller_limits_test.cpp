// Output the line holds back, for whatever reason, keeps the caller's limits as a key wait
// does: CTS down (a caller who does not read) and the caller's XOFF, through the kit's own
// UART driver and through a FOSSIL, during the visit and in the exit handler.
#include "door/kit/serial/caller_limits.h"

#include <cstdio>
#include <cstdlib>
#include <ostream>
#include <string>

#include "door/kit/console/door_output.h"
#include "door/kit/console/screen.h"
#include "door/kit/serial/serial_port.h"
#include "door/kit/serial/uart_driver.h"
#include "tests/support/kit_fixture.h"

namespace host = pc::host;

namespace {

enum class Hold { Cts, Xoff };

class HeldOutputTest : public KitTest {
protected:
    void SetUp() override {
        KitTest::SetUp();
        screen_init();
        door_state.entry_hour = 12;  // the virtual clock starts at 12:00:00
    }
    host::Config config() override {
        host::Config c = config_with_memory_line();
        c.fossil = fossil_;
        return c;
    }
    // The caller on COM1, with his output held back from now on.
    void hold(Hold how) {
        com_detect_fossil();
        ASSERT_EQ(door_state.fossil_present, fossil_ ? 1 : 0);
        open_remote_caller();
        host::MemoryLine line = host::memory_line(1);
        if (how == Hold::Cts) {
            line.set_cts(false);
            return;
        }
        line.send("\x13");
        if (!fossil_) {  // the receive interrupt takes the XOFF
            for (int i = 0; i < 100 && !tx_paused; ++i) {
                host::advance_clock_ms(1);
                com_carrier();
            }
            ASSERT_EQ(tx_paused, 1);
        }
    }
    bool fossil_ = false;
};

// Registered inside a death test: the limit's message as the sysop's screen shows it, and the
// machine's time, for the test to match.
uint64_t expected_end_ms = 0;

void report_ending() {
    std::string screen;
    for (int row = 1; row <= 23; ++row) screen += host::video_row(row) + "|";
    const uint64_t now = host::clock_ms();
    const bool on_time = now + 500 >= expected_end_ms && now <= expected_end_ms + 2000;
    std::fprintf(stderr, "%s %s", screen.c_str(), on_time ? "timing=ok" : "timing=off");
    if (!on_time)
        std::fprintf(stderr, " ended at %llu ms, not %llu", static_cast<unsigned long long>(now),
                     static_cast<unsigned long long>(expected_end_ms));
}

struct LimitCase {
    const char* name;
    bool fossil;
    Hold hold;
    int16_t time_left;
    int seconds;  // until the ending, the message's second included
    const char* message;
};

void PrintTo(const LimitCase& c, std::ostream* os) { *os << c.name; }

// Three idle minutes run on across the bytes that CTS keeps back past their own allowance of
// 119 s; the time limit ends the visit within its minute, and its message is not waited for.
const LimitCase LIMIT_CASES[] = {
    {"uart_cts_inactivity", false, Hold::Cts, 60, 184, "Keyboard input time has expired!"},
    {"uart_cts_time", false, Hold::Cts, 2, 121, "Sorry, your time has expired!"},
    {"fossil_cts_inactivity", true, Hold::Cts, 60, 184, "Keyboard input time has expired!"},
    {"fossil_cts_time", true, Hold::Cts, 2, 121, "Sorry, your time has expired!"},
    {"uart_xoff_time", false, Hold::Xoff, 2, 121, "Sorry, your time has expired!"},
};

class HeldOutputLimits : public HeldOutputTest, public ::testing::WithParamInterface<LimitCase> {
protected:
    void SetUp() override {
        fossil_ = GetParam().fossil;
        HeldOutputTest::SetUp();
    }
};

TEST_P(HeldOutputLimits, EndTheVisitAsInAKeyWait) {
    const LimitCase& c = GetParam();
    hold(c.hold);
    door_state.time_left = c.time_left;
    expected_end_ms = host::clock_ms() + static_cast<uint64_t>(c.seconds) * 1000;
    const std::string output(400, 'x');
    EXPECT_EXIT(
        {
            std::atexit(report_ending);
            door_puts(output.c_str());
        },
        ::testing::ExitedWithCode(0), std::string(c.message) + ".* timing=ok$");
}

INSTANTIATE_TEST_SUITE_P(CallerLimits, HeldOutputLimits, ::testing::ValuesIn(LIMIT_CASES),
                         [](const auto& test) { return std::string(test.param.name); });

// In the exit handler, with the caller's limits far off, held output waits one transmit
// allowance in all and is then given up, instead of one for each byte; what can leave still
// does.
class HeldWhileClosing : public HeldOutputTest, public ::testing::WithParamInterface<bool> {
protected:
    void SetUp() override {
        fossil_ = GetParam();
        HeldOutputTest::SetUp();
    }
};

TEST_P(HeldWhileClosing, WaitsOneAllowanceInAll) {
    hold(Hold::Cts);
    door_state.time_left = 60;
    door_visit_closing();
    const uint64_t start = host::clock_ms();
    door_puts(std::string(100, 'x').c_str());
    const uint64_t waited = host::clock_ms() - start;
    EXPECT_GE(waited, 118000u);  // 2160 tick changes of 54.9 ms
    EXPECT_LE(waited, 121000u);
    host::MemoryLine line = host::memory_line(1);
    EXPECT_EQ(line.take_received(), "");
    line.set_cts(true);
    door_puts("y");
    EXPECT_EQ(line.take_received(), "y");
}

INSTANTIATE_TEST_SUITE_P(CallerLimits, HeldWhileClosing, ::testing::Bool(), [](const auto& test) {
    return std::string(test.param ? "Fossil" : "Uart");
});

// A byte that leaves ends the idle count of held output: a caller who reads, however slowly,
// is never taken for idle while the door writes to him.
TEST_F(HeldOutputTest, AByteThatLeavesStartsTheIdleCountAfresh) {
    hold(Hold::Cts);
    door_state.time_left = 60;
    host::MemoryLine line = host::memory_line(1);
    std::string received;
    for (int byte = 0; byte < 5; ++byte) {
        // Held for 100 s each (the allowance is 119 s), 500 s in all: far past three minutes.
        const uint64_t release_at = host::clock_ms() + 100'000;
        line.set_cts(false);
        while (host::clock_ms() < release_at) {
            HeldOutputWatch held;
            ASSERT_TRUE(held.keep_waiting());
        }
        line.set_cts(true);
        com_write_byte('a');
        received += line.take_received();
    }
    EXPECT_EQ(received, "aaaaa");
}

}  // namespace
