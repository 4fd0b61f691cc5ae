/*
 * Formats the clock and the countdown as text made of characters that kSymbolCharacters holds,
 * ready for DrawSymbolString.
 */
#include <cstdio>

#include "overlay/overlay.h"
#include "platform/platform.h"

std::string FormatTimeText(const os::SystemTime& now, bool clock24h) {
    int hour = now.hour;
    const char* suffix = "";
    if (!clock24h) {
        suffix = " a.m.";
        if (hour >= 12) {
            suffix = " p.m.";
            // So 13 becomes "1:05:07 p.m.", while half past midnight reads "0:30:00 a.m.".
            if (hour > 12) hour -= 12;  // 0 and 12 stay as they are
        }
    }
    char text[32];
    std::snprintf(text, sizeof text, clock24h ? "%02d:%02d:%02d%s" : "%d:%02d:%02d%s", hour,
                  int(now.minute), int(now.second), suffix);
    return text;
}

std::string FormatCountdownText(const LocalClock& clock) {
    char text[64];
    // Two digits is a minimum: 5 days gives "05", but 120 gives "120" and moves the rest one place
    // right, which DrawCountdown allows for.
    std::snprintf(text, sizeof text, "%02d  %02d   %02d  %02d", clock.daysLeft, clock.hoursLeft,
                  clock.minutesLeft, clock.secondsLeft);
    return text;
}
