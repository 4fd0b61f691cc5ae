/*
 * Turns clock.now into the time left until the midnight that ends 24 December or, from the 27th,
 * the one that ends the year.
 */
#include "platform/platform.h"

LocalClock gLocalClock;

namespace {

bool IsLeapYear(int year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

int DayOfYear(int year, int month, int day) {
    static const int kMonthDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    int total = day;
    for (int m = 1; m < month && m <= 12; ++m) {
        total += kMonthDays[m - 1] + (m == 2 && IsLeapYear(year) ? 1 : 0);
    }
    return total;
}

}  // namespace

void UpdateCountdown(LocalClock& clock) {
    const os::SystemTime& now = clock.now;
    // In a leap year 24 December is day 359 and 1 March day 61, which leaves 298.
    int days = DayOfYear(now.year, 12, 24) - DayOfYear(now.year, now.month, now.day);
    clock.daysLeft = days < 0 ? 0 : days;
    clock.hoursLeft = 23 - now.hour < 0 ? 0 : 23 - now.hour;
    clock.minutesLeft = 59 - now.minute < 0 ? 0 : 59 - now.minute;
    clock.secondsLeft = 60 - now.second < 0 ? 0 : 60 - now.second;  // 1..60, never 0
    // The 27th gives 4; the 25th and 26th keep the clamped 0.
    if (now.month == 12 && now.day > 26) clock.daysLeft = 31 - now.day;
}
