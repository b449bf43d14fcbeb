// The virtual machine clock behind the DOS time, the BIOS tick count and the retrace bits.
#include <chrono>
#include <thread>

#include "machine_fixture.h"
#include "pc/host/clock/machine_clock.h"

class VirtualClock : public MachineTest {
protected:
    void configure(pc::host::Config& c) override {
        c.year = 2026;
        c.month = 12;
        c.day = 31;
        c.hour = 23;
        c.minute = 59;
        c.second = 59;
    }
    uint32_t ticks() { return pc::peekw(0x40, 0x6C) | (static_cast<uint32_t>(pc::peekw(0x40, 0x6E)) << 16); }
};

TEST_F(VirtualClock, CrossesMidnightInDateTimeAndTicks) {
    pc::Regs t = call(0x21, 0x2C00);
    EXPECT_EQ(t.ch(), 23);
    EXPECT_EQ(t.cl(), 59);
    EXPECT_EQ(t.dh(), 59);
    EXPECT_GE(ticks(), 0x1800B0u - 19);
    EXPECT_EQ(pc::peekb(0x40, 0x70), 0);

    pc::host::advance_clock_ms(1500);
    t = call(0x21, 0x2C00);
    EXPECT_EQ(t.ch(), 0);
    EXPECT_EQ(t.cl(), 0);
    EXPECT_EQ(t.dh(), 0);
    EXPECT_EQ(t.dl(), 48);                       // DOS's clock at its 27th tick: 1.483 s on
    pc::Regs d = call(0x21, 0x2A00);
    EXPECT_EQ(d.cx, 2027);
    EXPECT_EQ(d.dh(), 1);
    EXPECT_EQ(d.dl(), 1);
    EXPECT_EQ(d.al(), 5);                        // a Friday
    EXPECT_LT(ticks(), 10u);
    EXPECT_EQ(pc::peekb(0x40, 0x70), 1);         // the rollover flag
    pc::Regs r = call(0x1A, 0x0000);
    EXPECT_EQ(r.al(), 1);
    EXPECT_EQ(pc::peekb(0x40, 0x70), 0);         // reading the BIOS time clears it
}

TEST_F(VirtualClock, DosTimeMovesOnAtTheTimerTickWithItsDate) {
    // DOS keeps its time from the timer tick, 54.9 ms: a time set reads back as set, and the
    // date turns with the time, not with the local time underneath.
    ASSERT_EQ(call(0x21, 0x2D00, 0, 0x173B, 0x3B63).al(), 0);  // 23:59:59.99
    struct Step {
        uint64_t advance_ms;
        uint8_t hour, second, hundredths, day;
    };
    for (const Step& s : {Step{0, 23, 59, 99, 31}, Step{54, 23, 59, 99, 31}, Step{1, 0, 0, 4, 1},
                          Step{54, 0, 0, 4, 1}, Step{1, 0, 0, 9, 1}}) {
        pc::host::advance_clock_ms(s.advance_ms);
        SCOPED_TRACE(pc::host::clock_ms());
        pc::Regs t = call(0x21, 0x2C00);
        EXPECT_EQ(t.ch(), s.hour);
        EXPECT_EQ(t.dh(), s.second);
        EXPECT_EQ(t.dl(), s.hundredths);
        EXPECT_EQ(call(0x21, 0x2A00).dl(), s.day);
    }
}

TEST(DosClockTicks, TheFirstTickAtOrAfterATime) {
    // What a wait for DOS's next second sleeps until: its tick, not the moment the second
    // begins underneath (waking there would find nothing changed).
    pc::host::MachineClock clock;
    pc::host::CivilTime start;
    start.year = 2026;
    start.month = 12;
    start.day = 22;
    clock.start_virtual(start);
    struct Case {
        uint64_t at_us, tick_us;
    };
    for (const Case& c : {Case{0, 0}, Case{1, 54926}, Case{54925, 54926}, Case{54926, 54926},
                          Case{54927, 109851}, Case{1'000'000, 1'043'583}}) {
        SCOPED_TRACE(c.at_us);
        EXPECT_EQ(clock.dos_tick_from_us(c.at_us), c.tick_us);
    }
}

// Years after power-on the products of the tick arithmetic pass 64 bits; the results must
// still be exact (a 32-bit build has no wider type to hold them).
TEST(DosClockTicks, ArithmeticStaysExactWhereProductsPass64Bits) {
    struct Case {
        uint64_t us, ticks, pit_clocks;
    };
    for (const Case& c : {Case{100'000'000'000'000, 1'820'651'245, 119'318'200'000'000},
                          Case{4'000'000'000'000'000, 72'826'049'804, 4'772'728'000'000'000}}) {
        SCOPED_TRACE(c.us);
        EXPECT_EQ(pc::host::ticks_in_us(c.us), c.ticks);
        EXPECT_EQ(pc::host::mul_div(c.us, pc::host::PIT_INPUT_HZ, 1'000'000), c.pit_clocks);
    }
    EXPECT_EQ(pc::host::tick_start_us(10'000'000'000), 549'254'011'542'246u);
    EXPECT_EQ(pc::host::tick_start_us(60'000'000'000), 3'295'524'069'253'476u);
}

TEST_F(VirtualClock, BusyWaitsOnEachSourceTerminate) {
    // Each read moves the clock a small step, so a program that waits by reading ends.
    int passes = 0;
    uint8_t second = call(0x21, 0x2C00).dh();
    while (call(0x21, 0x2C00).dh() == second) ASSERT_LT(++passes, 100000);
    uint32_t tick = ticks();
    passes = 0;
    while (ticks() == tick) ASSERT_LT(++passes, 100000);
    passes = 0;
    while (!(pc::inp(0x3DA) & 0x08)) ASSERT_LT(++passes, 100000);
    while (pc::inp(0x3DA) & 0x08) ASSERT_LT(++passes, 100000);
}

TEST_F(VirtualClock, WaitingMovesItAndNothingElseDoes) {
    uint64_t start = pc::host::clock_ms();
    for (int i = 0; i < 1000; ++i) pc::inp(0x21);    // plain register reads: no time passes
    EXPECT_EQ(pc::host::clock_ms(), start);
    for (int i = 0; i < 1000; ++i) EXPECT_TRUE(call(0x16, 0x0100).zero());
    EXPECT_EQ(pc::host::clock_ms(), start + 100);    // 100 us per look at an empty keyboard
    for (int i = 0; i < 100; ++i) call(0x2F, 0x1680);
    EXPECT_EQ(pc::host::clock_ms(), start + 1100);   // 10 ms per release of the time slice
    for (int i = 0; i < 1000; ++i) pc::inp(0x3FD);   // a UART's line status: waiting on the line
    EXPECT_EQ(pc::host::clock_ms(), start + 1110);   // 10 us each
}

// The host's clock: a busy-wait's time jumps to the change it waits for, and the program's
// own reads after the wait keep their time.
class HostClock : public MachineTest {
protected:
    void configure(pc::host::Config& c) override { c.clock = pc::host::ClockKind::Real; }
    uint8_t hundredths() { return call(0x21, 0x2C00).dl(); }
};

TEST_F(HostClock, ReadsAfterABusyWaitOnTheTimeOfDayDoNotJump) {
    // A frame's delay as a pause animation makes it: the DOS date, time and date again in a
    // loop until DOS's time moved on four times (four ticks); then the program's own key check
    // (the keyboard, the line's status, the time of day twice) and its next output.
    int stray = 0;
    for (int frame = 0; frame < 5; ++frame) {
        uint8_t last = hundredths();
        int steps = 0, reads = 0;
        while (steps < 4) {
            call(0x21, 0x2A00);
            uint8_t now = hundredths();
            call(0x21, 0x2A00);
            ASSERT_LT(++reads, 100000);
            if (now != last) {
                ++steps;
                last = now;
            }
        }
        EXPECT_LT(reads, 4000) << "the wait did not jump to its changes";
        call(0x16, 0x0100);
        pc::inp(0x3FE);
        if (hundredths() != last || hundredths() != last) ++stray;
        pc::outp(0x3FF, 0);  // the next frame
    }
    // Only a host that stalled this process for a tick could move a reading on.
    EXPECT_LE(stray, 1);
}

TEST_F(HostClock, ALeadTheHostHasPassedIsGoneAtTheNextWork) {
    // A busy-wait on the tick count jumps the machine's time on to the change; the program's
    // next work first waits for the host to catch up, so that it happens at that time. When
    // the host has passed that time by itself (the program computed, or the host stalled it),
    // the work comes at once: waiting again, or spinning for a wait that has no time left,
    // would only make it late.
    auto tick = [] { return pc::peekw(0x40, 0x6C); };
    for (int attempt = 0; attempt < 40 && pc::host::clock_lead_us() < 20000; ++attempt) {
        pc::outp(0x3FF, 0);  // work: any lead is slept off
        uint16_t start = tick();
        for (int reads = 0; tick() == start; ++reads) ASSERT_LT(reads, 1000000);
    }
    const uint64_t lead_ms = pc::host::clock_lead_us() / 1000;
    ASSERT_GE(lead_ms, 20u) << "no busy-wait jumped the clock";
    const uint64_t before = pc::host::clock_ms();
    std::this_thread::sleep_for(std::chrono::milliseconds(lead_ms + 20));
    pc::outp(0x3FF, 0);
    EXPECT_EQ(pc::host::clock_lead_us(), 0u);
    // The host's 20 ms past the lead, not the lead slept again on top.
    EXPECT_LT(pc::host::clock_ms() - before, 20 + lead_ms / 2);
}
