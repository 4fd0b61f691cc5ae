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
    // A frame that ran long by less than a period keeps the schedule: the next one starts at
    // once and the quicker frames after it make the time up, so frames that only now and then
    // take longer than the period still come at its rate. One further behind starts a new
    // schedule instead of a burst of frames to catch up.
    if (deadline < now - period) deadline = now;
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

std::optional<double> AddToFrameWindow(FrameTimeWindow& window, int64_t frameTicks, int64_t now, int64_t frequency,
                                       double seconds) {
    if (window.start == 0) {
        window = FrameTimeWindow{now, 0, 0};
        return std::nullopt;
    }
    window.work += frameTicks;
    ++window.frames;
    if (double(now - window.start) < seconds * double(frequency)) return std::nullopt;
    const double mean = double(window.work) / double(window.frames);
    window.start = 0;
    return mean;
}

bool NextDrawInParts(bool on, double meanFrame, double period) {
    if (!(period > 0) || !(meanFrame >= 0)) return on;
    return on ? meanFrame >= period * kPartsOffBelow : meanFrame > period * kPartsOnAbove;
}

void UpdateDrawInParts(Renderer& renderer, int64_t frameTicks, int64_t now, int64_t frequency) {
    DrawInParts& d = renderer.drawInParts;
    if (renderer.refreshPeriod <= 0 || frequency <= 0) return;
    const auto mean = AddToFrameWindow(d.window, frameTicks, now, frequency, kDrawInPartsWindowSeconds);
    if (!mean) return;
    const bool next = NextDrawInParts(d.on, *mean, double(renderer.refreshPeriod));
    if (next && !d.on) d.holdUntil = now + int64_t(kDrawInPartsHoldSeconds * double(frequency));
    if (next || now >= d.holdUntil) d.on = next;
}
