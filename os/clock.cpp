#include "os/system.h"

namespace os {

namespace {
const ClockSource* gClock = nullptr;  // null: the system's
const ClockSource& Current() { return gClock ? *gClock : system::Clock(); }
}  // namespace

void SetClockSource(const ClockSource* source) { gClock = source; }
bool ReadPerformanceCounter(int64_t* out) { return Current().readCounter(out); }
int64_t PerformanceFrequency() { return Current().counterFrequency(); }
uint32_t MillisecondTicks() { return Current().tickCount(); }
void SleepUntil(int64_t counter) {
    if (Current().sleepUntil) Current().sleepUntil(counter);
}

}  // namespace os
