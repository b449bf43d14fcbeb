#include "pc/host/clock/machine_clock.h"

#include "pc/host/os/host_os.h"

namespace pc::host {

uint64_t host_monotonic_us() { return os::monotonic_us(); }

void MachineClock::start_real() {
    virtual_ = false;
    const os::LocalTime local = os::local_time_now();
    monotonic_start_us_ = host_monotonic_us();
    now_us_ = 0;
    lead_us_ = 0;
    offset_us_ = 0;
    dos_anchor_us_ = dos_from_us_ = dos_until_us_ = 0;
    CivilTime t;
    t.year = local.year;
    t.month = local.month;
    t.day = local.day;
    t.hour = local.hour;
    t.minute = local.minute;
    t.second = local.second;
    t.microsecond = local.microsecond;
    start_local_us_ = local_us_from_civil(t);
}

void MachineClock::start_virtual(const CivilTime& start) {
    virtual_ = true;
    now_us_ = 0;
    lead_us_ = 0;
    offset_us_ = 0;
    monotonic_start_us_ = 0;
    dos_anchor_us_ = dos_from_us_ = dos_until_us_ = 0;
    start_local_us_ = local_us_from_civil(start);
}

void MachineClock::find_dos_tick() const {
    const uint64_t ticks = ticks_in_us(now_us_ - dos_anchor_us_);
    dos_from_us_ = dos_anchor_us_ + tick_start_us(ticks);
    dos_until_us_ = dos_anchor_us_ + tick_start_us(ticks + 1);
}

uint64_t MachineClock::dos_tick_from_us(uint64_t at_us) const {
    if (at_us <= dos_anchor_us_) return dos_anchor_us_;
    const uint64_t since = at_us - dos_anchor_us_, ticks = ticks_in_us(since);
    return dos_anchor_us_ + tick_start_us(tick_start_us(ticks) == since ? ticks : ticks + 1);
}

int64_t MachineClock::day_number() const {
    int64_t local = local_us();
    return local >= 0 ? local / US_PER_DAY : -((-local + US_PER_DAY - 1) / US_PER_DAY);
}

uint32_t MachineClock::ticks_since_midnight() const {
    int64_t in_day = local_us() - day_number() * US_PER_DAY;
    auto t = static_cast<uint32_t>(ticks_in_us(static_cast<uint64_t>(in_day)));
    return t >= TICKS_PER_DAY ? TICKS_PER_DAY - 1 : t;
}

}  // namespace pc::host
