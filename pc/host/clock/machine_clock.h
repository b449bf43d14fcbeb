// The one machine clock behind the DOS time of day, the BIOS tick count, counter 0 and the
// CRT retrace bits: the host's clock, or a virtual clock that moves only when told to.
#pragma once
#include <cstdint>

#include "pc/host/clock/civil_time.h"

namespace pc::host {

inline constexpr uint64_t PIT_INPUT_HZ = 1'193'182;
inline constexpr uint32_t TICKS_PER_DAY = 0x1800B0;  // what the BIOS counts to before midnight

uint64_t host_monotonic_us();

// The timer tick, 65,536 clocks of the interval timer: tick n begins at the first microsecond
// at or after n ticks, and the ticks in a span are those begun by its end.
// (a * b + add) / c rounded down, exactly, where a * b alone may pass 64 bits: a is split by c,
// and the rest's product (below c * b, plus add below c) must fit, as it does for the clock's
// rates. No 128-bit type: a 32-bit target (i686) has none.
inline constexpr uint64_t mul_div(uint64_t a, uint64_t b, uint64_t c, uint64_t add = 0) {
    return a / c * b + (a % c * b + add) / c;
}
inline uint64_t tick_start_us(uint64_t ticks) {
    return mul_div(ticks, 65536ULL * 1'000'000ULL, PIT_INPUT_HZ, PIT_INPUT_HZ - 1);
}
inline uint64_t ticks_in_us(uint64_t us) { return mul_div(us, PIT_INPUT_HZ, 65536ULL * 1'000'000ULL); }

// A call need not see the host's time to the microsecond: the machine reads the host clock
// only every this many calls (and at every release and before every sleep).
inline constexpr int CALLS_PER_CLOCK_READ = 64;

class MachineClock {
public:
    void start_real();
    void start_virtual(const CivilTime& start);
    bool is_virtual() const { return virtual_; }

    // Reads the host clock (real clock only): what a release does first, and every
    // CALLS_PER_CLOCK_READ calls of any other kind (the machine counts them), so that a run of
    // calls (a frame of port writes, a loop's reads) does not read it at each.
    void sync() {
        if (virtual_) return;
        now_us_ = host_monotonic_us() - monotonic_start_us_ + lead_us_;
    }
    uint64_t now_us() const { return now_us_; }
    // Real clock: how far the machine's time runs ahead of the host's. A busy-waiting program
    // is let see its next clock change at once; before it does anything else the host sleeps
    // the lead off, so what it does happens at the right time.
    uint64_t lead_us() const { return lead_us_; }
    void lead_by(uint64_t us) {
        lead_us_ += us;
        now_us_ += us;
    }
    // After a host sleep: the lead is what the host time has not yet caught up with, and
    // the machine's time never goes back.
    void sync_after_sleep() {
        if (virtual_) return;
        uint64_t host = host_monotonic_us() - monotonic_start_us_;
        lead_us_ = now_us_ > host ? now_us_ - host : 0;
        now_us_ = host + lead_us_;
    }
    // The host's own time on the machine's scale (the machine's without its lead).
    uint64_t host_us() const { return now_us_ - lead_us_; }
    void advance(uint64_t us) {
        if (virtual_) now_us_ += us;
    }

    // Local date and time, in microseconds since 1970-01-01 00:00 local.
    int64_t local_us() const { return start_local_us_ + offset_us_ + static_cast<int64_t>(now_us_); }
    // DOS set date / set time: moves the machine's idea of local time, not the host's. DOS's
    // clock counts its ticks from here.
    void set_local_us(int64_t local) {
        offset_us_ = local - start_local_us_ - static_cast<int64_t>(now_us_);
        dos_anchor_us_ = now_us_;
        dos_from_us_ = dos_until_us_ = 0;
    }
    // The time of day as DOS reads it: DOS keeps it from the timer tick, so it moves on 18.2
    // times a second (the local time at the last tick since the clock was started or set).
    int64_t dos_local_us() const {
        keep_dos_tick();
        return start_local_us_ + offset_us_ + static_cast<int64_t>(dos_from_us_);
    }
    CivilTime dos_time() const { return civil_from_local_us(dos_local_us()); }
    // The machine time at which DOS's clock next moves on.
    uint64_t next_dos_tick_us() const {
        keep_dos_tick();
        return dos_until_us_;
    }
    // The machine time of DOS's first tick at or after machine time at_us.
    uint64_t dos_tick_from_us(uint64_t at_us) const;

    // Input clocks of the interval timer since power-on.
    uint64_t pit_clocks() const {
        return mul_div(now_us_, PIT_INPUT_HZ, 1'000'000);
    }
    // The BIOS tick count since local midnight and the day number it belongs to.
    uint32_t ticks_since_midnight() const;
    int64_t day_number() const;

private:
    void keep_dos_tick() const {
        if (now_us_ < dos_from_us_ || now_us_ >= dos_until_us_) find_dos_tick();
    }
    void find_dos_tick() const;

    bool virtual_ = false;
    uint64_t now_us_ = 0;
    uint64_t lead_us_ = 0;
    uint64_t monotonic_start_us_ = 0;
    int64_t start_local_us_ = 0;
    int64_t offset_us_ = 0;
    uint64_t dos_anchor_us_ = 0;  // machine time DOS's ticks count from
    // The machine times of the tick DOS's clock shows and of the next, kept for the reads
    // between them.
    mutable uint64_t dos_from_us_ = 0, dos_until_us_ = 0;
};

}  // namespace pc::host
