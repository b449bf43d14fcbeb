// The millisecond clock: the DOS date and time of day (to the hundredth) as one count, so that
// midnight and a change of month are no jump.
#include "door/kit/serial/millisecond_clock.h"

#include "door/kit/serial/door_time.h"
#include "pc/cpu.h"

int64_t clock_origin_ms = -1;

void millisecond_clock_reset_for_tests() { clock_origin_ms = -1; }

namespace {

struct Date {
    int year, month, day;
    bool operator==(const Date&) const = default;
};

Date dos_date() {
    pc::Regs regs;
    regs.ax = 0x2A00;
    pc::int86(0x21, regs);
    return {regs.cx, regs.dh(), regs.dl()};
}

// Days since 1 March of year 0 in the proleptic Gregorian calendar; only differences count.
int64_t day_number(const Date& date) {
    const int64_t year = date.month <= 2 ? date.year - 1 : date.year;
    const int64_t era = (year >= 0 ? year : year - 399) / 400;
    const int64_t year_of_era = year - era * 400;
    const int64_t month = date.month > 2 ? date.month - 3 : date.month + 9;
    const int64_t day_of_year = (153 * month + 2) / 5 + date.day - 1;
    const int64_t day_of_era =
        year_of_era * 365 + year_of_era / 4 - year_of_era / 100 + day_of_year;
    return era * 146097 + day_of_era;
}

// 1970-01-01 as a day_number.
constexpr int64_t DAY_OF_1970 = 719'468;

struct DosNow {
    int64_t seconds;  // since day_number 0
    int hundredths;
};

DosNow dos_now() {
    // Date, time, date: when midnight passed in between, the time is read again so that both
    // belong to the new day.
    Date date = dos_date();
    TimeOfDay time;
    door_time_of_day(&time);
    const Date again = dos_date();
    if (!(again == date)) {
        date = again;
        door_time_of_day(&time);
    }
    const int64_t seconds =
        day_number(date) * 86400 + time.hour * 3600 + time.minute * 60 + time.second;
    return {seconds, time.hundredths};
}

int64_t dos_clock_ms() {
    const DosNow now = dos_now();
    return now.seconds * 1000 + now.hundredths * 10;
}

}  // namespace

int32_t door_clock_ms() {
    const int64_t now = dos_clock_ms();
    if (clock_origin_ms < 0) clock_origin_ms = now;
    return static_cast<int32_t>(now - clock_origin_ms);
}

int32_t door_milliseconds_since(int32_t& start) {
    const int32_t now = door_clock_ms();
    const int64_t elapsed = static_cast<int64_t>(now) - start;
    if (elapsed < 0) {
        start = now;
        return 0;
    }
    return static_cast<int32_t>(elapsed);
}

int32_t door_seconds_since(int32_t& start) { return door_milliseconds_since(start) / 1000; }

uint32_t door_seconds_since_1970() {
    return static_cast<uint32_t>(dos_now().seconds - DAY_OF_1970 * 86400);
}
