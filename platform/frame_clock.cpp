/*
 * Turns elapsed real time into a smoothed step, clock.dt, that drives the fades. RunFrameTiming
 * advances the fade timer with the previous frame's step, then has UpdateFrameClock work out the
 * new one. The fades use that new step, and a pointer jump can end the run.
 */
#include <GL/glew.h>

#include <cstdlib>

#include "platform/platform.h"
#include "settings/settings.h"

void UpdateFrameClock(FrameClock& clock, float fadeTimer) {
    int64_t counter = 0;
    bool haveCounter = os::ReadPerformanceCounter(&counter) && clock.qpcFrequency > 0;
    float raw = 0;
    if (haveCounter) {
        raw = float(double(counter - clock.qpcPrevious) * clock.timeScale * 1.1 /
                    double(clock.qpcFrequency));
        clock.qpcPrevious = counter;
    }
    float t = float(os::MillisecondTicks()) * 0.001f;
    if (!haveCounter) raw = (t - clock.lastTickSeconds) * clock.timeScale;
    // Kept up even while the counter works, so a frame that loses it measures from the frame
    // before.
    clock.lastTickSeconds = t;
    clock.frameCounter += 1;
    if (t - clock.lastFpsSeconds > 1.0f) {
        clock.lastFpsSeconds = t;
        clock.fps = clock.frameCounter;
        clock.frameCounter = 0;
    }
    if (fadeTimer != 0) {
        if (clock.fps < clock.minFps && clock.fps > 10) clock.minFps = clock.fps;
        if (clock.fps > clock.maxFps) clock.maxFps = clock.fps;
    }
    // The mean of sixteen steps, this one and the fifteen in history: a lone step of 17 among ones
    // gives dt 2.
    float sum = raw;
    for (float step : clock.history) sum += step;
    clock.dt = sum / 16;
    for (int i = 0; i < 14; ++i) clock.history[i] = clock.history[i + 1];
    clock.history[14] = raw;
}

void RunFrameTiming(Renderer& renderer) {
    renderer.fadeTimer += renderer.clock.dt * 0.5f;
    UpdateFrameClock(renderer.clock, renderer.fadeTimer);
    float dt = renderer.clock.dt;
    gTransitionAlpha -= dt * 0.01f;
    if (renderer.fadeTimer > 1.0f) renderer.fadeAlpha -= dt * 0.015f;
    if (renderer.fadeAlpha > 0) {
        // The snapshot is an RGB texture: modulated by black it stays black.
        QueueOverlayQuad(renderer, 0, 0, 1, 1, 0, 0, 0, renderer.fadeAlpha, renderer.snapshotTexture,
                         GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    }
    if (gSettings.exitOnMouseMove && !renderer.hostWindow) {  // a host decides when it ends
        renderer.cursorCurrent = os::PointerPosition();
        // cursorPrevious follows each frame, so only a jump between two frames counts: 31 pixels
        // on either axis quits, a slow drift does not.
        if (std::abs(renderer.cursorCurrent.x - renderer.cursorPrevious.x) > 30 ||
            std::abs(renderer.cursorCurrent.y - renderer.cursorPrevious.y) > 30) {
            os::gRunMode = os::RunMode::Quit;
        }
        renderer.cursorPrevious = renderer.cursorCurrent;
    }
}
