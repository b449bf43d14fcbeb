// The host's clocks on a POSIX system.
#include <ctime>

#include "pc/host/os/host_os.h"

namespace pc::host::os {

// Only differences between two readings mean anything. Nanoseconds are cut, not rounded: 2 s and
// 1,999 ns give 2,000,001.
uint64_t monotonic_us() {
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<uint64_t>(ts.tv_sec) * 1'000'000 + static_cast<uint64_t>(ts.tv_nsec) / 1000;
}

LocalTime local_time_now() {
    timespec wall{};
    clock_gettime(CLOCK_REALTIME, &wall);
    std::tm local{};
    time_t seconds = wall.tv_sec;
    localtime_r(&seconds, &local);
    LocalTime t;
    // tm_year counts from 1900 and tm_mon from 0, so 124 and 0 become 2024 and 1.
    t.year = local.tm_year + 1900;
    t.month = local.tm_mon + 1;
    t.day = local.tm_mday;
    t.hour = local.tm_hour;
    t.minute = local.tm_min;
    // tm_sec may be 60 in a leap second.
    t.second = local.tm_sec > 59 ? 59 : local.tm_sec;
    t.microsecond = static_cast<int>(wall.tv_nsec / 1000);
    return t;
}

}  // namespace pc::host::os
