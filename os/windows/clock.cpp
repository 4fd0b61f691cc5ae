// The performance counter and the millisecond timer of the system itself.
#include <windows.h>

#include "os/system.h"

namespace os::system {

namespace {

bool SystemCounter(int64_t* out) {
    LARGE_INTEGER counter;
    if (!QueryPerformanceCounter(&counter)) return false;
    *out = counter.QuadPart;
    return true;
}

int64_t SystemFrequency() {
    LARGE_INTEGER frequency;
    return QueryPerformanceFrequency(&frequency) ? frequency.QuadPart : 0;
}

uint32_t SystemTicks() { return GetTickCount(); }

void SystemSleepUntil(int64_t counter) {
    const int64_t frequency = SystemFrequency();
    int64_t now = 0;
    // Sleep has whole milliseconds; the last part of the wait gives up the slice instead.
    while (frequency > 0 && SystemCounter(&now) && now < counter) {
        const int64_t ms = (counter - now) * 1000 / frequency;
        Sleep(ms > 1 ? DWORD(ms - 1) : 0);
    }
}

const ClockSource kSystemClock{SystemCounter, SystemFrequency, SystemTicks, SystemSleepUntil};

}  // namespace

const ClockSource& Clock() { return kSystemClock; }

}  // namespace os::system
