// The saver window's behaviour that is the same on every system: its GL context's set-up
// and release around the backend's calls, its projection and its window procedure.
#include <GL/glew.h>
#include <GL/glu.h>

#include "platform/platform.h"

Renderer gRenderer;

void CreateGlContext(Renderer& renderer) {
    if (renderer.hostWindow) {
        // No message box over a host's window: the reason goes to stderr.
        if (!CreateHostGlContext(renderer)) os::PostQuit(0);
        StartFramePacing(renderer, false);  // a host's window: no swap interval is asked for
        SetViewportAndProjection(renderer.clientWidth, renderer.clientHeight);
        return;
    }
    if (renderer.pixelFormatFailed) {
        os::ShowMessageBox("ChoosePixelFormat failed", "Error");
        os::PostQuit(0);
    }
    bool swapFollowsDisplay = false;
    // Follow the display refresh where the driver can; elsewhere the loop caps itself.
    if (CreateWindowContext(renderer, &swapFollowsDisplay)) StartFramePacing(renderer, swapFollowsDisplay);
    SetViewportAndProjection(renderer.clientWidth, renderer.clientHeight);
}

void SetViewportAndProjection(int32_t width, int32_t height) {
    if (height == 0) height = 1;
    glViewport(0, 0, width, height);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    gluPerspective(45.0, double(width) / double(height), 1.0, 3000.0);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
}

int64_t SaverWindowProcedure(const os::Message& msg) {
    switch (msg.message) {
        case os::msg::Size:
        case os::msg::Paint:
            return 0;
        case os::msg::KeyDown:
            if (msg.wParam != os::key::Space) os::gRunMode = os::RunMode::Quit;
            return 0;
        case os::msg::Close:
        case os::msg::LeftButtonDown:
            os::gRunMode = os::RunMode::Quit;
            return 0;
        default:
            return os::DefaultWindowProcedure(msg);
    }
}

void ShutdownRenderer(Renderer& renderer) {
    const FrameClock& clock = renderer.clock;
    os::LogLine("Max fps: " + os::FormatNumber(clock.maxFps));
    os::LogLine("Min fps: " + os::FormatNumber(clock.minFps));
    os::LogLine("Fps: " + os::FormatNumber((clock.maxFps + clock.minFps) / 2));
    if (renderer.glContext) DeleteWindowContext(renderer);
    if (renderer.hostWindow) CloseHostWindow(renderer);
    if (renderer.fullScreen) {
        LeaveFullScreen(renderer);
        os::ShowPointer(true);
    }
    DisplayGuardDone(kGuardModeRestored);
    os::PostQuit(0);
}

