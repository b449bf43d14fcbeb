// Keys within the caller's limits: the inactivity and time limits, and the edited line.
#include "door/kit/serial/key_input.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <iterator>
#include <ostream>
#include <string>
#include <vector>

#include "door/kit/console/door_output.h"
#include "door/kit/console/screen.h"
#include "door/kit/serial/door_time.h"
#include "door/kit/serial/serial_port.h"
#include "door/kit/serial/uart_driver.h"
#include "tests/support/kit_fixture.h"

namespace host = pc::host;

namespace {

constexpr uint16_t F6 = 0x4000, UP = 0x4800, ENTER = 0x1C0D, BACKSPACE = 0x0E08;

class KeyInputTest : public KitTest {
protected:
    void SetUp() override {
        KitTest::SetUp();
        screen_init();
        door_state.entry_hour = 12;   // the virtual clock starts at 12:00:00
        door_clear_screen();
    }
};

// Registered inside a death test: when the program ends through the exit list, the screen
// and the clock go to standard error for the test to match.
uint64_t expected_end_ms = 0;

void report_ending() {
    std::string report;
    for (int row = 1; row <= 25; ++row) {
        for (char c : host::video_row(row)) report += (c >= 32 && c < 127) ? c : '.';
        report += '|';
    }
    const std::size_t message = report.find("expired!");
    if (message != std::string::npos) {
        const int cell = static_cast<int>(message - message / 81);   // skip the separators
        char attribute[32];
        std::snprintf(attribute, sizeof attribute, " message-attribute=%02X",
                      host::video_attribute(cell / 80 + 1, cell % 80 + 1));
        report += attribute;
    }
    const uint64_t now = host::clock_ms();
    report += (now >= expected_end_ms && now <= expected_end_ms + 3000) ? " timing=ok"
                                                                      : " timing=off";
    std::fputs(report.c_str(), stderr);
}

struct LimitCase {
    const char* name;
    int16_t time_left;
    int seconds;           // until the ending, its one-second pause included
    const char* pattern;   // what stands on the screen at the end
};

void PrintTo(const LimitCase& c, std::ostream* os) { *os << c.name; }

const LimitCase LIMIT_CASES[] = {
    // Idle for three periods of more than 60 s, the status line redrawn at each.
    {"inactivity", 60, 184,
     "Keyboard input time has expired!.*Time On  :   3.*Time Left:  57"},
    // The time runs out before the inactivity limit: the last redraw shows which minute.
    {"time_after_one_redraw", 2, 121,
     "Sorry, your time has expired!.*Time On  :   1.*Time Left:   1"},
    {"time_after_two_redraws", 3, 181,
     "Sorry, your time has expired!.*Time On  :   2.*Time Left:   1"},
    {"time_within_the_first_minute", 1, 61,
     "Sorry, your time has expired!.*Time On  :   0.*Time Left:   1"},
    {"no_time_left_at_all", 0, 1, "Sorry, your time has expired!.*Time Left:   0"},
};

class Limits : public KeyInputTest, public ::testing::WithParamInterface<LimitCase> {};

TEST_P(Limits, EndTheVisitWithStatus0) {
    const LimitCase& c = GetParam();
    door_state.time_left = c.time_left;
    expected_end_ms = static_cast<uint64_t>(c.seconds) * 1000;
    EXPECT_EXIT(
        {
            std::atexit(report_ending);
            door_get_key();
        },
        ::testing::ExitedWithCode(0),
        std::string(c.pattern) + ".* message-attribute=0E timing=ok$");
}

INSTANTIATE_TEST_SUITE_P(KeyInput, Limits, ::testing::ValuesIn(LIMIT_CASES),
                         [](const auto& test) { return std::string(test.param.name); });

TEST_F(KeyInputTest, F6BelowOneMinuteEndsAtTheNextCheck) {
    door_state.time_left = 3;
    host::press_key(F6);
    expected_end_ms = 1000;
    EXPECT_EXIT(
        {
            std::atexit(report_ending);
            door_get_key();
        },
        ::testing::ExitedWithCode(0),
        "Sorry, your time has expired!.*Time Left:  -2.* message-attribute=0E timing=ok$");
}

class MidnightTest : public KeyInputTest {
protected:
    host::Config config() override {
        host::Config c = host::test_config(dir);
        c.hour = 23;
        c.minute = 59;
        c.second = 30;
        return c;
    }
    void SetUp() override {
        KeyInputTest::SetUp();
        door_state.entry_hour = 23;
        door_state.entry_minute = 59;
        door_state.entry_second = 30;
    }
};

TEST_F(MidnightTest, MinutesKeepCountingAcrossMidnight) {
    host::advance_clock_ms(70'000);   // 00:00:40
    EXPECT_EQ(door_minutes_used(), 1);
    EXPECT_EQ(door_minutes_left(), 59);
}

TEST_F(MidnightTest, TheTimeLimitHoldsAcrossMidnight) {
    door_state.time_left = 1;
    expected_end_ms = 61'000;
    EXPECT_EXIT(
        {
            std::atexit(report_ending);
            door_get_key();
        },
        ::testing::ExitedWithCode(0), "Sorry, your time has expired!.*timing=ok$");
}

class RemoteKeyTest : public KeyInputTest {
protected:
    host::Config config() override { return config_with_memory_line(); }
};

// One key at the question, through the kit's UART with its FIFO trigger at 14: the chip's
// character time-out brings it four character times after it came, and the wait takes it
// then, not a whole release later.
TEST_F(RemoteKeyTest, OneKeyIsTakenFourCharacterTimesAfterItCame) {
    struct Case {
        int32_t speed;
        double character_ms;   // ten bits
    };
    for (const Case& c : {Case{2400, 10000.0 / 2400}, Case{38400, 10000.0 / 38400},
                          Case{115200, 10000.0 / 115200}}) {
        SCOPED_TRACE(c.speed);
        door_state.com_port = 1;
        door_state.connect_speed = c.speed;
        com_open(1);
        com_configure(c.speed, 8, 0, 1);
        host::memory_line(1).send("y");
        const uint64_t sent = host::clock_ms();
        EXPECT_EQ(door_get_key(), 'y');
        const double took = static_cast<double>(host::clock_ms() - sent);
        EXPECT_GE(took, 4 * c.character_ms - 1);
        EXPECT_LE(took, 4 * c.character_ms + 2);
        com_close();
    }
}

// While the caller's XOFF holds output, his limits hold as in every key wait: the visit ends
// with the limit's message on the sysop's screen and status 0, through the kit's own UART
// driver and through a FOSSIL (whose buffer the XOFF keeps full).
struct HeldCase {
    const char* name;
    bool fossil;
    int16_t time_left;
    int seconds;           // until the ending, its one-second pause included
    const char* pattern;
};

void PrintTo(const HeldCase& c, std::ostream* os) { *os << c.name; }

const HeldCase HELD_CASES[] = {
    {"uart_inactivity", false, 60, 184, "Keyboard input time has expired!.*Time On  :   3"},
    {"uart_time", false, 2, 121, "Sorry, your time has expired!.*Time On  :   1"},
    {"fossil_inactivity", true, 60, 184, "Keyboard input time has expired!.*Time On  :   3"},
    {"fossil_time", true, 2, 121, "Sorry, your time has expired!.*Time On  :   1"},
};

class HeldOutput : public KeyInputTest, public ::testing::WithParamInterface<HeldCase> {
protected:
    host::Config config() override {
        host::Config c = config_with_memory_line();
        c.fossil = GetParam().fossil;
        return c;
    }
};

TEST_P(HeldOutput, LimitsEndTheVisitWhileTheCallersXoffHoldsOutput) {
    const HeldCase& c = GetParam();
    com_detect_fossil();
    ASSERT_EQ(door_state.fossil_present, c.fossil ? 1 : 0);
    open_remote_caller();
    door_state.time_left = c.time_left;
    host::MemoryLine line = host::memory_line(1);
    line.send("\x13");
    if (!c.fossil) {   // the receive interrupt takes the XOFF
        for (int i = 0; i < 100 && !tx_paused; ++i) {
            host::advance_clock_ms(1);
            com_carrier();
        }
        ASSERT_EQ(tx_paused, 1);
    }
    expected_end_ms = host::clock_ms() + static_cast<uint64_t>(c.seconds) * 1000;
    const std::string output(100, 'x');
    EXPECT_EXIT(
        {
            std::atexit(report_ending);
            door_puts(output.c_str());
        },
        ::testing::ExitedWithCode(0), std::string(c.pattern) + ".* timing=ok$");
}

INSTANTIATE_TEST_SUITE_P(KeyInput, HeldOutput, ::testing::ValuesIn(HELD_CASES),
                         [](const auto& test) { return std::string(test.param.name); });

TEST_F(KeyInputTest, KeysAreReturnedAndWaitingDoesNotTakeThem) {
    EXPECT_EQ(door_key_waiting(), 0);
    EXPECT_EQ(local_key_waiting(), 0);
    host::press_key(UP);
    host::type_text("a");
    EXPECT_EQ(door_key_waiting(), 1);
    EXPECT_EQ(local_key_waiting(), 1);
    EXPECT_EQ(door_get_key(), 328);
    EXPECT_EQ(door_get_key(), 'a');
    EXPECT_EQ(door_key_waiting(), 0);
}

TEST_F(KeyInputTest, EachWaitStartsWithAFreshStatusLine) {
    screen_fill(24, 1, 25, 80, '#', 0x07);
    host::type_text("a");
    door_get_key();
    EXPECT_EQ(host::video_row(25).substr(32, 15), "[HOME] For Help");
}

struct LineCase {
    const char* name;
    std::vector<uint16_t> keys;   // BIOS codes; Enter ends the line
    int16_t size;
    std::string line;
    std::string echoed;           // row 5 from column 10 afterwards
};

uint16_t ascii(char c) { return static_cast<uint16_t>(static_cast<uint8_t>(c)); }

std::vector<uint16_t> keys_of(const std::string& text) {
    std::vector<uint16_t> keys;
    for (char c : text) keys.push_back(c == '\r' ? ENTER : c == '\b' ? BACKSPACE : ascii(c));
    return keys;
}

TEST_F(KeyInputTest, InputLine) {
    const LineCase cases[] = {
        {"plain", keys_of("hello\r"), 80, "hello", "hello "},
        {"backspace", keys_of("abc\b\bd\r"), 80, "ad", "ad  "},
        {"backspace_on_empty_writes_nothing", keys_of("\b\bx\r"), 80, "x", "x "},
        {"extended_key_low_byte", {UP, ascii('!'), ENTER}, 80, "H!", "H! "},
        {"delete_is_stored", {ascii('x'), 0x0E7F, ENTER}, 80, "x\x7f", "x "},
        {"limit", keys_of("abcdef\r"), 4, "abc", "abc "},
        {"size_1_holds_nothing", keys_of("abc\r"), 1, "", " "},
    };
    for (const LineCase& c : cases) {
        door_clear_screen();
        door_goto(10, 5);
        for (uint16_t key : c.keys) host::press_key(key);
        char buffer[100];
        std::fill(std::begin(buffer), std::end(buffer), '?');
        EXPECT_EQ(door_input_line(buffer, c.size), buffer);
        EXPECT_EQ(std::string(buffer), c.line) << c.name;
        EXPECT_EQ(host::video_row(5).substr(9, c.echoed.size()), c.echoed) << c.name;
        EXPECT_EQ(host::cursor_row(), 6) << c.name;
        EXPECT_EQ(host::cursor_column(), 1) << c.name;
    }
}

TEST_F(KeyInputTest, InputLineOf80TakesAt79Characters) {
    door_goto(1, 5);
    for (int i = 0; i < 80; ++i) host::type_text("x");
    host::type_text("\b\r");
    char buffer[80];
    door_input_line(buffer, 80);
    EXPECT_EQ(std::string(buffer), std::string(78, 'x'));
    EXPECT_EQ(host::video_row(5), std::string(78, 'x') + "  ");
}

}  // namespace
