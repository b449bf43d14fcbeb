// Calendar arithmetic on local date and time, without the C library's time zone machinery:
// the machine keeps local time as microseconds since 1970-01-01 00:00 local.
#pragma once
#include <cstdint>

namespace pc::host {

struct CivilTime {
    int year = 1970, month = 1, day = 1;
    int hour = 0, minute = 0, second = 0;
    int microsecond = 0;
    int weekday = 4;  // 0 = Sunday; 1970-01-01 was a Thursday
};

inline constexpr int64_t US_PER_SECOND = 1'000'000;
inline constexpr int64_t US_PER_DAY = 86'400 * US_PER_SECOND;

// Days since 1970-01-01 of a date in the proleptic Gregorian calendar.
int64_t days_from_civil(int year, int month, int day);
bool valid_date(int year, int month, int day);
int64_t local_us_from_civil(const CivilTime& t);
CivilTime civil_from_local_us(int64_t local_us);

}  // namespace pc::host
