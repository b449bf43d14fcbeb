#include "pc/host/clock/civil_time.h"

namespace pc::host {

// After H. Hinnant's days_from_civil / civil_from_days.
int64_t days_from_civil(int year, int month, int day) {
    int64_t y = year - (month <= 2 ? 1 : 0);
    int64_t era = (y >= 0 ? y : y - 399) / 400;
    int64_t yoe = y - era * 400;
    int64_t mp = (month + 9) % 12;
    int64_t doy = (153 * mp + 2) / 5 + day - 1;
    int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + doe - 719468;
}

bool valid_date(int year, int month, int day) {
    if (month < 1 || month > 12 || day < 1) return false;
    static constexpr int MONTH_LENGTHS[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    int length = MONTH_LENGTHS[month - 1] + (month == 2 && leap ? 1 : 0);
    return day <= length;
}

int64_t local_us_from_civil(const CivilTime& t) {
    int64_t days = days_from_civil(t.year, t.month, t.day);
    int64_t seconds = days * 86400 + t.hour * 3600 + t.minute * 60 + t.second;
    return seconds * US_PER_SECOND + t.microsecond;
}

CivilTime civil_from_local_us(int64_t local_us) {
    int64_t days = local_us >= 0 ? local_us / US_PER_DAY : -((-local_us + US_PER_DAY - 1) / US_PER_DAY);
    int64_t in_day = local_us - days * US_PER_DAY;
    CivilTime t;
    int64_t z = days + 719468;
    int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    int64_t doe = z - era * 146097;
    int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    int64_t mp = (5 * doy + 2) / 153;
    t.day = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
    t.month = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
    t.year = static_cast<int>(yoe + era * 400 + (t.month <= 2 ? 1 : 0));
    int64_t seconds = in_day / US_PER_SECOND;
    t.microsecond = static_cast<int>(in_day % US_PER_SECOND);
    t.hour = static_cast<int>(seconds / 3600);
    t.minute = static_cast<int>(seconds / 60 % 60);
    t.second = static_cast<int>(seconds % 60);
    int64_t wd = (days + 4) % 7;
    t.weekday = static_cast<int>(wd < 0 ? wd + 7 : wd);
    return t;
}

}  // namespace pc::host
