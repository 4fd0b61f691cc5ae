/*
 * Draws frames until the run mode leaves Saver or a quit message arrives.
 */
#include "app/app.h"
#include "platform/platform.h"

void RunMainLoop() {
    FrameClock& clock = gRenderer.clock;
    clock.dt = 0;
    clock.qpcFrequency = os::QueryPerformanceFrequency();
    os::QueryPerformanceCounter(&clock.qpcPrevious);

    while (os::gRunMode == os::RunMode::Saver) {
        os::Message msg;
        if (os::PeekMessage(&msg)) {
            if (msg.message == os::WM_QUIT) break;
            os::DispatchMessage(msg);
            // Waiting messages are handled before a frame is drawn, and the run mode is tested
            // again after each one.
            continue;
        }
        gLocalClock.now = os::GetLocalTime();
        UpdateCountdown(gLocalClock);
        RenderFrame(gRenderer);
        CheckInput();
        PaceFrame(gRenderer);
    }
}

void CheckInput() {
    // The current pass still finishes with PaceFrame before the loop sees this.
    if (os::IsLeftButtonDown()) os::gRunMode = os::RunMode::Quit;
}
