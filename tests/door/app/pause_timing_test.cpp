// The pause animations' timing on the DOS date and time: the pace of their waits, the midnight
// crossing, clocks that jump, and the seconds of the random seed.
#include "door/app/pause_timing.h"

#include <cstdint>
#include <vector>

#include "door/kit/serial/door_time.h"
#include "door/kit/serial/millisecond_clock.h"
#include "pc/cpu.h"
#include "tests/door/app/app_test.h"

namespace {

void set_dos_clock(int year, int month, int day, int hour, int minute, int second, int hundredths) {
    pc::Regs date;
    date.ax = 0x2B00;
    date.cx = static_cast<uint16_t>(year);
    date.set_dh(static_cast<uint8_t>(month));
    date.set_dl(static_cast<uint8_t>(day));
    pc::int86(0x21, date);
    pc::Regs time;
    time.ax = 0x2D00;
    time.set_ch(static_cast<uint8_t>(hour));
    time.set_cl(static_cast<uint8_t>(minute));
    time.set_dh(static_cast<uint8_t>(second));
    time.set_dl(static_cast<uint8_t>(hundredths));
    pc::int86(0x21, time);
    ASSERT_EQ(date.al(), 0);
    ASSERT_EQ(time.al(), 0);
}

// How long a wait lasts on the machine's clock.
uint64_t ms_taken_by(uint32_t wait) {
    const uint64_t before = pc::host::clock_ms();
    delay_ms(wait);
    return pc::host::clock_ms() - before;
}

}  // namespace

class PauseTimingTest : public AppTest {};

TEST(ElapsedMilliseconds, CountsOnlyTheClocksForwardSteps) {
    struct Case {
        const char* name;
        std::vector<uint32_t> readings;
        uint64_t total;
    };
    const std::vector<Case> cases = {
        {"steady", {1000, 1010, 1020, 1050}, 50},
        {"standing still", {500, 500, 500}, 0},
        {"set back an hour, then running on", {3'600'000, 3'600'030, 30, 40}, 40},
        {"set forward a day", {0, 86'400'000}, 86'400'000},
        {"across the 32-bit wrap", {0xFFFF'FFF0u, 0xFFFF'FFFAu, 6}, 22},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ElapsedMilliseconds elapsed(c.readings.front());
        for (std::size_t i = 1; i < c.readings.size(); ++i) elapsed.add_reading(c.readings[i]);
        EXPECT_EQ(elapsed.total(), c.total);
    }
}

TEST_F(PauseTimingTest, WaitsEndAtTheTickOfTheDosClockTheyWaitFor) {
    // DOS's time moves on with the timer tick, 54.9 ms; each wait here starts on a tick.
    struct Case {
        uint32_t wait;
        uint64_t at_least, at_most;
    };
    for (const Case& c : {Case{0, 0, 1}, Case{33, 54, 56}, Case{66, 109, 111}, Case{1000, 1043, 1045}}) {
        SCOPED_TRACE(c.wait);
        const uint64_t taken = ms_taken_by(c.wait);
        EXPECT_GE(taken, c.at_least);
        EXPECT_LE(taken, c.at_most);
    }
}

TEST_F(PauseTimingTest, MidnightWhereverItFallsBetweenTheDateAndTheTime) {
    // Each DOS clock read moves the machine on 100 us, so starting one or two reads later puts
    // midnight between every pair of a reading's date and time reads.
    const uint32_t last_second = 1'798'761'599u;   // 2026-12-31 23:59:59
    for (int phase = 0; phase < 3; ++phase) {
        SCOPED_TRACE(phase);
        set_dos_clock(2026, 12, 31, 23, 59, 59, 99);
        for (int i = 0; i < phase; ++i) door_seconds_of_day();
        for (int i = 0; i < 100; ++i) {
            const uint32_t seconds = door_seconds_since_1970();
            ASSERT_GE(seconds, last_second) << "reading " << i;
            ASSERT_LE(seconds, last_second + 1) << "reading " << i;
        }

        set_dos_clock(2026, 12, 31, 23, 59, 59, 99);
        for (int i = 0; i < phase; ++i) door_seconds_of_day();
        const uint64_t taken = ms_taken_by(33);  // the next tick
        EXPECT_GE(taken, 54u);
        EXPECT_LE(taken, 56u);
    }
}

TEST_F(PauseTimingTest, AClockSetBackBeforeAWaitDoesNotLengthenIt) {
    door_clock_ms();
    set_dos_clock(2026, 12, 21, 8, 0, 0, 0);
    const uint64_t taken = ms_taken_by(33);  // the next tick
    EXPECT_GE(taken, 54u);
    EXPECT_LE(taken, 56u);
}

TEST_F(PauseTimingTest, SecondsSince1970FromTheDosDateAndTime) {
    struct Case {
        int year, month, day, hour, minute, second;
        uint32_t seconds;
    };
    for (const Case& c : {Case{2026, 12, 22, 12, 0, 0, 1'797'940'800u},
                          Case{2024, 2, 29, 23, 59, 59, 1'709'251'199u},
                          Case{2027, 1, 1, 0, 0, 0, 1'798'761'600u}}) {
        SCOPED_TRACE(c.seconds);
        set_dos_clock(c.year, c.month, c.day, c.hour, c.minute, c.second, 0);
        EXPECT_EQ(door_seconds_since_1970(), c.seconds);
    }
}
