/*
 * Routes the public time calls through one replaceable ClockSource, gClock, which starts as a
 * source built on CLOCK_MONOTONIC, so setting the wall clock does not make it jump.
 */
#include "os/os.h"

#include <cerrno>
#include <ctime>

namespace os {

namespace {

bool SystemCounter(int64_t* out) {
    timespec ts{};
    if (clock_gettime(CLOCK_MONOTONIC, &ts) != 0) return false;
    *out = int64_t(ts.tv_sec) * 1'000'000'000 + ts.tv_nsec;
    return true;
}

int64_t SystemFrequency() { return 1'000'000'000; }

// Wraps to 0 after 2^32 ms, about 49.7 days, so compare two readings by unsigned difference.
uint32_t SystemTicks() {
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return uint32_t(uint64_t(ts.tv_sec) * 1000 + uint64_t(ts.tv_nsec) / 1'000'000);
}

// The deadline is absolute, so restarting after a signal does not lengthen the sleep:
// 2'500'000'000 becomes 2 s and 500'000'000 ns.
void SystemSleepUntil(int64_t counter) {
    const timespec until{time_t(counter / 1'000'000'000), long(counter % 1'000'000'000)};
    while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &until, nullptr) == EINTR) {
    }
}

const ClockSource kSystemClock{SystemCounter, SystemFrequency, SystemTicks, SystemSleepUntil};
const ClockSource* gClock = &kSystemClock;

}  // namespace

void SetClockSource(const ClockSource* source) { gClock = source ? source : &kSystemClock; }
bool ReadPerformanceCounter(int64_t* out) { return gClock->readCounter(out); }
int64_t PerformanceFrequency() { return gClock->counterFrequency(); }
uint32_t MillisecondTicks() { return gClock->tickCount(); }
void SleepUntil(int64_t counter) {
    if (gClock->sleepUntil) gClock->sleepUntil(counter);
}

}  // namespace os
