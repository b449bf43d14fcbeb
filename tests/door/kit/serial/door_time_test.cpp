// The kit's time services on the virtual clock.
#include "door/kit/serial/door_time.h"

#include "tests/support/kit_fixture.h"

namespace host = pc::host;

namespace {

using DoorTimeTest = KitTest;

TEST_F(DoorTimeTest, TimeOfDayComesFromTheDosClock) {
    host::advance_clock_ms(3'723'450);   // 1 h 2 min 3.45 s after 12:00:00
    TimeOfDay now;
    door_time_of_day(&now);
    EXPECT_EQ(now.hour, 13);
    EXPECT_EQ(now.minute, 2);
    EXPECT_EQ(now.second, 3);
    EXPECT_EQ(door_seconds_of_day(), 13 * 3600 + 2 * 60 + 3);
}

TEST_F(DoorTimeTest, ElapsedSecondsAllowOneMidnight) {
    EXPECT_EQ(door_elapsed_seconds(100, 160), 60);
    EXPECT_EQ(door_elapsed_seconds(86'370, 40), 70);
    EXPECT_EQ(door_elapsed_seconds(500, 500), 0);
}

TEST_F(DoorTimeTest, MinutesUsedAreWholeMinutesSinceEntry) {
    door_state.entry_hour = 12;
    door_state.time_left = 10;
    // DOS's clock shows the time of its last tick (54.9 ms apart): a minute counts from the
    // first tick after it.
    const struct {
        uint64_t advance_ms;
        int used;
    } steps[] = {{59'000, 0}, {1'000, 0}, {55, 1}, {59'844, 1}, {200, 2}, {600'000, 12}};
    for (const auto& step : steps) {
        host::advance_clock_ms(step.advance_ms);
        EXPECT_EQ(door_minutes_used(), step.used);
        EXPECT_EQ(door_minutes_left(), 10 - step.used);
    }
}

TEST_F(DoorTimeTest, TimerCounterRises) {
    const uint16_t first = read_timer_counter();
    host::advance_clock_ms(5);   // 5 ms are 11,930 counts, less than one wrap
    const uint16_t second = read_timer_counter();
    const uint16_t rise = static_cast<uint16_t>(second - first);
    EXPECT_GE(rise, 5 * 2386 - 100);
    EXPECT_LE(rise, 5 * 2386 + 2000);
}

TEST_F(DoorTimeTest, DelayLastsItsLengthOnTheClock) {
    for (uint16_t ms : std::initializer_list<uint16_t>{0, 1, 27, 28, 100, 1000, 5000}) {
        const uint64_t start = host::clock_ms();
        door_delay_ms(ms);
        const uint64_t took = host::clock_ms() - start;
        EXPECT_GE(took + 1, ms) << ms;   // the clock counts whole milliseconds
        EXPECT_LE(took, ms + 2u + ms / 100) << ms;
    }
}

}  // namespace
