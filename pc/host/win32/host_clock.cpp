// The host's clocks on Windows.
#include <windows.h>

#include "pc/host/os/host_os.h"

namespace pc::host::os {

uint64_t monotonic_us() {
    static const uint64_t frequency = [] {
        LARGE_INTEGER f{};
        QueryPerformanceFrequency(&f);
        return static_cast<uint64_t>(f.QuadPart);
    }();
    LARGE_INTEGER now{};
    QueryPerformanceCounter(&now);
    auto counts = static_cast<uint64_t>(now.QuadPart);
    // Split by the frequency, so that the product never passes 64 bits.
    return counts / frequency * 1'000'000 + counts % frequency * 1'000'000 / frequency;
}

LocalTime local_time_now() {
    FILETIME wall{};
    GetSystemTimePreciseAsFileTime(&wall);
    uint64_t hundred_ns = (static_cast<uint64_t>(wall.dwHighDateTime) << 32) | wall.dwLowDateTime;
    SYSTEMTIME utc{}, local{};
    FileTimeToSystemTime(&wall, &utc);
    // The zone's rule for that date, summer time included.
    if (!SystemTimeToTzSpecificLocalTime(nullptr, &utc, &local)) local = utc;
    LocalTime t;
    t.year = local.wYear;
    t.month = local.wMonth;
    t.day = local.wDay;
    t.hour = local.wHour;
    t.minute = local.wMinute;
    t.second = local.wSecond > 59 ? 59 : local.wSecond;
    t.microsecond = static_cast<int>(hundred_ns / 10 % 1'000'000);
    return t;
}

}  // namespace pc::host::os
