/*
 * Runs the saver's frames until the run mode leaves Saver or a Quit message arrives. Waiting
 * messages are delivered one at a time, and a frame is drawn once none is left.
 */
#include "app/app.h"
#include "platform/platform.h"

void RunMainLoop() {
    FrameClock& clock = gRenderer.clock;
    clock.dt = 0;
    clock.qpcFrequency = os::PerformanceFrequency();
    os::ReadPerformanceCounter(&clock.qpcPrevious);

    while (os::gRunMode == os::RunMode::Saver) {
        if (gRenderer.hostWindow) PumpHostWindow(gRenderer);
        os::Message msg;
        if (os::PollMessage(&msg)) {
            if (msg.message == os::msg::Quit) break;
            os::DeliverMessage(msg);
            // Back to the mode test, so a message that changes the run mode ends the loop before
            // another frame.
            continue;
        }
        gLocalClock.now = os::ReadLocalTime();
        UpdateCountdown(gLocalClock);
        int64_t start = 0, end = 0;
        os::ReadPerformanceCounter(&start);
        RenderFrame(gRenderer);
        // Read before PaceFrame, whose time must not count as drawing time.
        os::ReadPerformanceCounter(&end);
        UpdateAutoRenderScale(gRenderer, end - start, end, clock.qpcFrequency);
        UpdateDrawInParts(gRenderer, end - start, end, clock.qpcFrequency);
        CheckInput();
        PaceFrame(gRenderer);
    }
}

void CheckInput() {
    if (gRenderer.hostWindow) return;  // a host window's host decides when the saver ends
    if (os::IsLeftButtonDown()) os::gRunMode = os::RunMode::Quit;
}
