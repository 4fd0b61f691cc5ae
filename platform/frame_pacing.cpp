#include "platform/platform.h"

// Where the driver cannot wait for the display (no swap interval), the loop would draw
// frames as fast as the processor allows, most of which nobody ever sees. The saver sleeps
// out the rest of each refresh period instead; the frame clock still measures real time.

int64_t FramePeriodFor(int refreshHz) {
    if (refreshHz <= 0) refreshHz = 60;
    return 1'000'000'000 / refreshHz;
}

int64_t NextFrameDeadline(int64_t deadline, int64_t now, int64_t period) {
    deadline += period;
    // A frame that ran long starts a new schedule instead of rushing to catch up.
    if (deadline < now) deadline = now;
    return deadline;
}

void StartFramePacing(Renderer& renderer, bool swapWaitsForDisplay) {
    renderer.framePeriod = 0;
    renderer.refreshPeriod =
        FramePeriodFor(DisplayRefreshRate(renderer)) * os::PerformanceFrequency() / 1'000'000'000;
    if (swapWaitsForDisplay) return;
    renderer.framePeriod = renderer.refreshPeriod;
    os::ReadPerformanceCounter(&renderer.frameDeadline);
}

void PaceFrame(Renderer& renderer) {
    if (renderer.framePeriod <= 0) return;
    int64_t now = 0;
    os::ReadPerformanceCounter(&now);
    renderer.frameDeadline = NextFrameDeadline(renderer.frameDeadline, now, renderer.framePeriod);
    os::SleepUntil(renderer.frameDeadline);
}

void CapFrameRate(Renderer& renderer, int64_t microseconds) {
    if (microseconds <= 0) return;
    const int64_t period = microseconds * os::PerformanceFrequency() / 1'000'000;
    if (period <= renderer.framePeriod) return;
    renderer.framePeriod = period;
    os::ReadPerformanceCounter(&renderer.frameDeadline);
}
