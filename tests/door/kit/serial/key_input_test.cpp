// Keys within the caller's limits: the inactivity and time limits, and the edited line.
#include "door/kit/serial/key_input.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <iterator>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "door/kit/console/door_output.h"
#include "door/kit/console/screen.h"
#include "door/kit/serial/door_time.h"
#include "door/kit/serial/key_sequences.h"
#include "door/kit/serial/serial_port.h"
#include "door/kit/serial/uart_driver.h"
#include "tests/support/kit_fixture.h"

namespace host = pc::host;

namespace {

constexpr uint16_t F1 = 0x3B00, F6 = 0x4000, UP = 0x4800, LEFT = 0x4B00, ENTER = 0x1C0D, BACKSPACE = 0x0E08;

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
        {"extended_keys_ignored", {UP, ascii('!'), LEFT, F1, ENTER}, 80, "!", "! "},
        {"delete_erases_as_backspace", {ascii('x'), ascii('y'), 0x0E7F, ENTER}, 80, "x", "x  "},
        // Neither stored nor echoed: the line on both screens is the line kept.
        {"escape_and_control_keys_dropped",
         {ascii('x'), 0x011B, ascii('['), 0x0F09, 0x1E01, 0x260C, 0x2207, ascii('D'), ENTER}, 80,
         "x[D", "x[D "},
        {"ctrl_enter_as_lf_ends_the_line", {ascii('a'), 0x1C0A}, 80, "a", "a "},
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

// The caller's keys through door_input_line, as terminals send them: each case whole, split
// in two at every byte (the rest 30 ms later) and a byte every 20 ms. Afterwards the caller
// types "z" and Enter: a case that ended its line leaves the next one whole ("z"), one that
// did not takes the z into its own line.
class RemoteLineTest : public RemoteKeyTest {
protected:
    void SetUp() override {
        RemoteKeyTest::SetUp();
        open_remote_caller();
    }
};

struct TypedCase {
    const char* name;
    std::string typed;
    std::string line;   // what door_input_line returns
    std::string echo;   // what the caller is sent back for it
    bool ends_line;     // false: the "z" that follows lands in the same line
};

[[maybe_unused]] void PrintTo(const TypedCase& c, std::ostream* os) { *os << c.name; }

const std::string LONG_PARAMETERS(KEY_SEQUENCE_MAX_PARAMETERS + 3, ';');

// The C0 codes a line has no use for: all but BS, LF, CR and ESC, and the XON and XOFF that
// the serial driver takes as flow control.
std::string other_control_keys() {
    std::string keys;
    for (char c = 1; c < ' '; ++c)
        if (c != '\b' && c != '\n' && c != '\r' && c != '\x1b' && c != '\x11' && c != '\x13') keys += c;
    return keys;
}
const std::string OTHER_CONTROL_KEYS = other_control_keys();

const TypedCase TYPED_CASES[] = {
    {"delete", "ab\x7f\r", "a", "ab\b \b\n\r", true},
    {"backspace", "ab\b\r", "a", "ab\b \b\n\r", true},
    {"delete_mends_a_typo", "typx\x7fo\r", "typo", "typx\b \bo\n\r", true},
    {"delete_at_the_start", "\x7f\x7f" "ab\r", "ab", "ab\n\r", true},
    {"backspace_at_the_start", "\bab\r", "ab", "ab\n\r", true},
    {"left", "ab\x1b[Dc\r", "abc", "abc\n\r", true},
    {"left_left_mends_nothing", "abc\x1b[D\x1b[DX\r", "abcX", "abcX\n\r", true},
    {"home", "a\x1b[1~b\r", "ab", "ab\n\r", true},
    {"f1", "a\x1bOPb\r", "ab", "ab\n\r", true},
    {"page_up", "a\x1b[5~b\r", "ab", "ab\n\r", true},
    {"alt_left", "a\x1b\x1b[Db\r", "ab", "ab\n\r", true},
    {"escape_then_a_letter", "a\x1b" "b\r", "ab", "ab\n\r", true},
    {"lone_escape", "ab\x1b", "abz", "abz\n\r", false},
    {"sequence_cut_short_by_enter", "ab\x1b[2\r", "ab", "ab\n\r", true},
    {"over_long_sequence_is_over", "a\x1b[" + LONG_PARAMETERS + "b\r", "a;;b", "a;;b\n\r",
     true},
    {"lf", "ab\n", "ab", "ab\n\r", true},
    {"cr_lf", "ab\r\n", "ab", "ab\n\r", true},
    {"cr_nul", std::string("ab\r\0", 4), "ab", "ab\n\r", true},
    {"nul_alone_is_no_character", std::string("a\0b\r", 4), "ab", "ab\n\r", true},
    {"linux_console_f1", "a\x1b[[Ab\r", "ab", "ab\n\r", true},
    {"linux_console_f5", "a\x1b[[Eb\r", "ab", "ab\n\r", true},
    {"ctrl_up", "a\x1b[1;5Ab\r", "ab", "ab\n\r", true},
    {"tab", "a\tb\r", "ab", "ab\n\r", true},
    {"ctrl_l", "a\x0c" "b\r", "ab", "ab\n\r", true},
    {"ctrl_a", "a\x01" "b\r", "ab", "ab\n\r", true},
    {"sequence_cut_short_by_a_control_key", "a\x1b[2\tb\r", "ab", "ab\n\r", true},
    {"every_other_control_key", "a" + OTHER_CONTROL_KEYS + "b\r", "ab", "ab\n\r", true},
};

// Feeds the reads at their times, reads the line and what follows.
void expect_typed(const TypedCase& c, const std::vector<std::pair<uint64_t, std::string>>& reads) {
    host::MemoryLine line = host::memory_line(1);
    line.take_received();
    const uint64_t start = host::clock_ms() + 10;
    uint64_t last = start;
    for (const auto& [after_ms, bytes] : reads) {
        line.send_at_ms(start + after_ms, bytes);
        last = start + after_ms;
    }
    line.send_at_ms(last + 300, "z\r");
    char buffer[80];
    EXPECT_EQ(std::string(door_input_line(buffer, sizeof buffer)), c.line);
    std::string echo = c.echo;
    if (c.ends_line) {
        EXPECT_EQ(std::string(door_input_line(buffer, sizeof buffer)), "z");
        echo += "z\n\r";
    }
    EXPECT_EQ(line.take_received(), echo);
    host::advance_clock_ms(500);
    EXPECT_EQ(door_key_waiting(), 0) << "left over";
}

TEST_F(RemoteLineTest, TerminalKeysHoweverTheyAreSplit) {
    for (const TypedCase& c : TYPED_CASES) {
        SCOPED_TRACE(c.name);
        {
            SCOPED_TRACE("whole");
            expect_typed(c, {{0, c.typed}});
        }
        for (std::size_t at = 1; at < c.typed.size(); ++at) {
            SCOPED_TRACE("split at " + std::to_string(at));
            expect_typed(c, {{0, c.typed.substr(0, at)}, {30, c.typed.substr(at)}});
        }
        std::vector<std::pair<uint64_t, std::string>> bytes;
        for (std::size_t i = 0; i < c.typed.size(); ++i) bytes.push_back({i * 20, c.typed.substr(i, 1)});
        SCOPED_TRACE("a byte every 20 ms");
        expect_typed(c, bytes);
    }
}

// The wait for a sequence's next byte is 100 ms whatever the phase of DOS time (which moves
// in 55 ms steps) when its bytes come: an arrow whose bytes come 80 ms apart is one key, one
// whose bytes come 120 ms apart is over after its ESC.
TEST_F(RemoteLineTest, TheSequenceWaitIs100MsAtEveryPhaseOfTheClock) {
    host::MemoryLine line = host::memory_line(1);
    for (uint64_t phase = 0; phase < 60; phase += 3) {
        for (const uint64_t gap : {80, 95, 105, 120}) {
            SCOPED_TRACE("phase " + std::to_string(phase) + " ms, bytes " + std::to_string(gap) + " ms apart");
            const uint64_t start = host::clock_ms() + 10 + phase;
            line.send_at_ms(start, "a\x1b");
            line.send_at_ms(start + gap, "[");
            line.send_at_ms(start + 2 * gap, "Ab\r");
            char buffer[80];
            const std::string got = door_input_line(buffer, sizeof buffer);
            EXPECT_EQ(got, gap < 100 ? "ab" : "a[Ab");
        }
    }
}

// A terminal sends a key's sequence at once: an ESC, or a sequence, that nothing follows for
// 100 ms is over, and what comes later is typed text.
TEST_F(RemoteLineTest, ASequenceThatStopsIsOverAfter100Ms) {
    struct Case {
        const char* name;
        std::string first, later;
        uint64_t gap_ms;
        std::string line;
    };
    const Case cases[] = {
        {"escape_then_soon_a_bracket", "a\x1b", "[Db\r", 80, "ab"},
        {"escape_then_late_a_bracket", "a\x1b", "[Db\r", 200, "a[Db"},
        {"sequence_then_late_its_end", "a\x1b[", "Db\r", 200, "aDb"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        host::MemoryLine line = host::memory_line(1);
        const uint64_t start = host::clock_ms() + 10;
        line.send_at_ms(start, c.first);
        line.send_at_ms(start + c.gap_ms, c.later);
        char buffer[80];
        EXPECT_EQ(std::string(door_input_line(buffer, sizeof buffer)), c.line);
    }
}

// A CR LF client's full line: the LF is no part of the next one, which holds 79 too.
TEST_F(RemoteLineTest, ACrLfClientsLinesHold79Characters) {
    host::memory_line(1).send(std::string(79, 'x') + "\r\n" + std::string(79, 'y') + "\r\n");
    char buffer[80];
    EXPECT_EQ(std::string(door_input_line(buffer, sizeof buffer)), std::string(79, 'x'));
    EXPECT_EQ(std::string(door_input_line(buffer, sizeof buffer)), std::string(79, 'y'));
}

// Each Enter once, on a line with telnet and on one without: CR LF and CR NUL are one Enter,
// and a lone LF right after either is an Enter of its own.
class EnterOnEveryLine : public KeyInputTest, public ::testing::WithParamInterface<bool> {
protected:
    host::Config config() override {
        host::Config c = config_with_memory_line();
        c.com[0].telnet = GetParam();
        return c;
    }
};

TEST_P(EnterOnEveryLine, EachEnterEndsOneLine) {
    open_remote_caller();
    static const char typed[] = "ab\r\n\ncd\r\0\nef\n\r\ngh\r\r";
    host::memory_line(1).send(std::string(typed, sizeof typed - 1));
    char buffer[80];
    for (const char* expected : {"ab", "", "cd", "", "ef", "", "gh", ""}) {
        SCOPED_TRACE(expected);
        EXPECT_EQ(std::string(door_input_line(buffer, sizeof buffer)), expected);
    }
    host::advance_clock_ms(100);
    EXPECT_EQ(door_key_waiting(), 0);
}

INSTANTIATE_TEST_SUITE_P(KeyInput, EnterOnEveryLine, ::testing::Bool(),
                         [](const auto& test) { return test.param ? "telnet" : "raw"; });

// The LF of a CR LF is taken with its CR wherever the kit reads the caller: a single-key wait
// after a line never sees it, and a byte that is no LF stays the next key.
TEST_F(RemoteLineTest, AKeyAfterALineIsNotTheLfOfItsEnter) {
    host::MemoryLine line = host::memory_line(1);
    line.send("ab\r\n");
    line.send_at_ms(host::clock_ms() + 200, "y");
    char buffer[80];
    door_input_line(buffer, sizeof buffer);
    EXPECT_EQ(door_get_key(), 'y');
    line.send("\rq");
    EXPECT_EQ(door_get_key(), '\r');
    host::advance_clock_ms(10);
    EXPECT_EQ(door_key_waiting(), 1);
    EXPECT_EQ(door_get_key(), 'q');
}

}  // namespace
