// Counter 0 of the interval timer.
#include "machine_fixture.h"
#include "pc/host/devices/pit8253.h"

using pc::host::Pit8253;

TEST(Pit8253, Mode3StepsByTwoAndWraps) {
    Pit8253 pit;
    pit.reset();
    EXPECT_EQ(pit.count_at(0), 0x0000);          // the full count 65536
    EXPECT_EQ(pit.count_at(1), 65534);
    EXPECT_EQ(pit.count_at(32767), 2);
    EXPECT_EQ(pit.count_at(32768), 0x0000);      // wrapped: 27.5 ms per round
    EXPECT_EQ(pit.count_at(32769), 65534);
}

TEST(Pit8253, LatchHoldsTheCountUntilBothBytesAreRead) {
    Pit8253 pit;
    pit.reset();
    pit.write(0x43, 0x00, 100);                  // latch at 100 clocks: 65536 - 200
    pit.write(0x43, 0x00, 500);                  // a second latch before the reads is ignored
    uint16_t low = pit.read(0x40, 900);
    uint16_t high = pit.read(0x40, 1000);
    EXPECT_EQ(low | (high << 8), 65336);
    EXPECT_FALSE(pit.latched());
    low = pit.read(0x40, 1000);                  // unlatched: a snapshot of the pair
    high = pit.read(0x40, 5000);
    EXPECT_EQ(low | (high << 8), 65536 - 2000);
}

class TimerPorts : public MachineTest {};

TEST_F(TimerPorts, DelayLoopOnTheCounterLastsItsLength) {
    // The kit's delay: counts rise as the complement of counter 0; 2386 counts per ms.
    auto read = [] {
        pc::disable();
        pc::outp(0x43, 0x00);
        uint16_t low = pc::inp(0x40);
        uint16_t high = pc::inp(0x40);
        pc::enable();
        return static_cast<uint16_t>(~(low | (high << 8)));
    };
    uint64_t start = pc::host::clock_ms();
    uint32_t last = read(), target = last + 1000u * 2386u;
    for (;;) {
        uint32_t now = read();
        if (target < 65536 && now >= target) break;
        if (now < last) {
            if (target < 65536) break;
            target -= 65536;
        }
        last = now;
    }
    uint64_t took = pc::host::clock_ms() - start;
    EXPECT_GE(took, 999u);
    EXPECT_LE(took, 1001u);
}
