// The kit's clocks: the DOS time of day for minutes used and left, and counter 0 of the
// interval timer for delays that do not depend on the processor's speed.
#include "door/kit/serial/door_time.h"

#include "door/kit/startup/door_state.h"
#include "pc/cpu.h"

namespace {

constexpr int32_t SECONDS_PER_DAY = 86400;
constexpr uint16_t TIMER_COUNTER_0 = 0x40;
constexpr uint16_t TIMER_COMMAND = 0x43;
constexpr uint8_t LATCH_COUNTER_0 = 0x00;

// Recovery time between two accesses to the timer on a slow bus.
[[gnu::noinline]] void io_pause() { asm volatile(""); }

int32_t seconds_of_day(int hour, int minute, int second) {
    return static_cast<int32_t>(hour) * 3600 + minute * 60 + second;
}

}  // namespace

void door_time_of_day(TimeOfDay* time) {
    pc::Regs regs;
    regs.ax = 0x2C00;
    pc::int86(0x21, regs);
    time->hour = regs.ch();
    time->minute = regs.cl();
    time->second = regs.dh();
    time->hundredths = regs.dl();
}

int32_t door_seconds_of_day() {
    TimeOfDay now;
    door_time_of_day(&now);
    return seconds_of_day(now.hour, now.minute, now.second);
}

// A visit is assumed to cross midnight at most once.
int32_t door_elapsed_seconds(int32_t earlier, int32_t later) {
    if (later < earlier) later += SECONDS_PER_DAY;
    return later - earlier;
}

int16_t door_minutes_used() {
    const int32_t entry = seconds_of_day(door_state.entry_hour, door_state.entry_minute,
                                         door_state.entry_second);
    return static_cast<int16_t>(door_elapsed_seconds(entry, door_seconds_of_day()) / 60);
}

int16_t door_minutes_left() {
    return static_cast<int16_t>(door_state.time_left - door_minutes_used());
}

uint16_t read_timer_counter() {
    pc::disable();
    pc::outp(TIMER_COMMAND, LATCH_COUNTER_0);
    io_pause();
    const uint8_t low = pc::inp(TIMER_COUNTER_0);
    io_pause();
    const uint8_t high = pc::inp(TIMER_COUNTER_0);
    pc::enable();
    return static_cast<uint16_t>(~((high << 8) | low));
}

// The complemented counter rises and wraps every 65,536 counts (about 27 ms); the target is
// carried across each wrap until it lies within the counter's range.
void door_delay_ms(uint16_t ms) {
    const uint32_t ticks = static_cast<uint32_t>(ms) * counts_per_ms;
    uint32_t last = read_timer_counter();
    uint32_t target = last + ticks;
    for (;;) {
        const uint32_t now = read_timer_counter();
        if (target < 65536 && now >= target) return;
        if (now < last) {
            if (target < 65536) return;
            target -= 65536;
        }
        last = now;
    }
}
