/*
 * Runs UpdateCountdown on a table of local dates and compares the days, hours, minutes and seconds
 * left, with cases at the period boundaries and around leap days.
 */
#include <gtest/gtest.h>

#include "platform/platform.h"

namespace {

// The seconds left run from 60 down to 1 and not from 59 to 0, because they are 60 minus the
// current second while minutes and hours count from 59 and 23. Noon exactly therefore gives 11,
// 59, 60.
struct Case {
    uint16_t year, month, day, hour, minute, second;
    int32_t days, hours, minutes, seconds;
};

TEST(UpdateCountdown, Dates) {
    // In a common year 31 January leaves 358 - 31 = 327 days. On 25 and 26 December the day count
    // is 0, and from the 27th it runs to the end of the month, 31 - 27 = 4.
    const Case cases[] = {
        {2006, 1, 31, 12, 0, 0, 327, 11, 59, 60},
        {2006, 2, 1, 0, 0, 0, 326, 23, 59, 60},
        {2006, 12, 24, 0, 0, 0, 0, 23, 59, 60},
        {2006, 12, 24, 23, 59, 59, 0, 0, 0, 1},
        {2006, 12, 25, 0, 0, 0, 0, 23, 59, 60},
        {2006, 12, 26, 23, 59, 59, 0, 0, 0, 1},
        {2006, 12, 27, 0, 0, 0, 4, 23, 59, 60},
        {2006, 12, 31, 23, 59, 59, 0, 0, 0, 1},
        {2006, 1, 1, 0, 0, 0, 357, 23, 59, 60},
        // Leap years by the Gregorian rule: February and later gain a day in 2024 and 2000,
        // but not in 2100, and the count only changes before 29 February.
        {2024, 2, 1, 0, 0, 0, 327, 23, 59, 60},
        {2024, 1, 31, 12, 0, 0, 328, 11, 59, 60},
        {2024, 3, 1, 0, 0, 0, 298, 23, 59, 60},
        {2006, 3, 1, 0, 0, 0, 298, 23, 59, 60},
        {2000, 2, 1, 0, 0, 0, 327, 23, 59, 60},
        {2100, 2, 1, 0, 0, 0, 326, 23, 59, 60},
        {2004, 2, 1, 0, 0, 0, 327, 23, 59, 60},
    };
    for (const Case& c : cases) {
        LocalClock clock;
        clock.now.year = c.year;
        clock.now.month = c.month;
        clock.now.day = c.day;
        clock.now.hour = c.hour;
        clock.now.minute = c.minute;
        clock.now.second = c.second;
        UpdateCountdown(clock);
        SCOPED_TRACE(testing::Message() << c.year << "-" << c.month << "-" << c.day << " "
                                        << c.hour << ":" << c.minute << ":" << c.second);
        EXPECT_EQ(clock.daysLeft, c.days);
        EXPECT_EQ(clock.hoursLeft, c.hours);
        EXPECT_EQ(clock.minutesLeft, c.minutes);
        EXPECT_EQ(clock.secondsLeft, c.seconds);
    }
}

}  // namespace
