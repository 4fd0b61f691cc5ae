#include "tools/shot_session.h"

#include <GL/glew.h>
#include <SDL.h>

#include <algorithm>

#include "app/app.h"
#include "archive/archive.h"
#include "effects/effects.h"
#include "models/models.h"
#include "overlay/overlay.h"
#include "platform/platform.h"
#include "render/render.h"
#include "scene/scene.h"
#include "settings/settings.h"
#include "textures/textures.h"

namespace {

int64_t gTicks = 0;
const os::ClockSource kFixedStep{
    [](int64_t* out) { *out = gTicks; return true; },
    [] { return int64_t(55); },
    [] { return uint32_t(gTicks * 1000 / 55); },
};

bool gCaptureThisFrame = false;
bool gDrawOverlay = false;
std::vector<uint8_t> gCaptured;

// The last draw of the frame: the overlay when asked for, then the picture is read back
// before the swap.
void OverlayAndCapture() {
    if (gDrawOverlay) DrawOverlay();
    if (!gCaptureThisFrame) return;
    const int w = gRenderer.width, h = gRenderer.height;
    std::vector<uint8_t> bottomFirst(size_t(w) * size_t(h) * 4);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadBuffer(GL_BACK);
    glReadPixels(0, 0, w, h, GL_RGBA, GL_UNSIGNED_BYTE, bottomFirst.data());
    gCaptured.resize(bottomFirst.size());
    const size_t row = size_t(w) * 4;
    for (int y = 0; y < h; ++y) {
        std::copy_n(bottomFirst.data() + size_t(h - 1 - y) * row, row, gCaptured.data() + size_t(y) * row);
    }
    for (size_t i = 3; i < gCaptured.size(); i += 4) gCaptured[i] = 255;  // the screen has no alpha
}

}  // namespace

bool OpenShotSession(const ShotSession& session, int camera, std::string& error) {
    ParseEmbeddedDefaults();
    LoadDefaults(gSettings);
    gSettings.renderScalePercent = session.renderScalePercent;
    OpenAssetPack();
    if (!os::InitVideo()) {
        error = "no X display";
        return false;
    }
    os::SetClockSource(&kFixedStep);
    os::gRunMode = os::RunMode::Saver;

    gRenderer.width = session.width;
    gRenderer.height = session.height;
    gRenderer.bitsPerPixel = 32;
    gRenderer.fullScreen = false;
    SDL_GL_ResetAttributes();
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_COMPATIBILITY);
    gRenderer.window = SDL_CreateWindow("tindervale-shot", 0, 0, session.width, session.height,
                                        SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
    if (!gRenderer.window) {
        error = std::string("cannot create a GL window: ") + SDL_GetError();
        return false;
    }
    gRenderer.windowId = SDL_GetWindowID(gRenderer.window);

    LoadSequence();
    if (!gRenderer.glContext) {
        error = "no GL context";
        return false;
    }
    if (camera < 0 || camera >= int(gScene.cameras.size())) {
        error = "the scene has " + std::to_string(gScene.cameras.size()) + " camera paths";
        return false;
    }
    MakeCameraCurrent(gScene, camera);
    gDrawOverlay = session.overlay;
    gFramePasses.drawOverlay = OverlayAndCapture;

    // The main loop's start, with the fade-in already over: the first frame shows the room.
    FrameClock& clock = gRenderer.clock;
    clock.dt = 0;
    clock.qpcFrequency = os::PerformanceFrequency();
    os::ReadPerformanceCounter(&clock.qpcPrevious);
    gRenderer.fadeTimer = 2;
    gRenderer.fadeAlpha = 0;
    return true;
}

// One turn of the saver's main loop without its message handling.
void RenderShotFrame() {
    ++gTicks;
    gLocalClock.now = os::ReadLocalTime();
    UpdateCountdown(gLocalClock);
    RenderFrame(gRenderer);
}

std::vector<uint8_t> RenderShotFrames(long frames) {
    for (long i = 0; i < frames; ++i) RenderShotFrame();
    gCaptureThisFrame = true;
    RenderShotFrame();
    gCaptureThisFrame = false;
    return std::move(gCaptured);
}

void CloseShotSession() {
    DestroyScene(gScene);
    ReleaseAllTextures();
    // The models' vertex ranges pointed into the scene's array, which is gone.
    ReleaseAllModels();
    // The cached definitions name textures that are gone too: a new session reads them again.
    ReleaseAllEmitters(gParticleManager);
    gParticleManager = ParticleManager{};
    if (gRenderer.glContext) {
        SDL_GL_MakeCurrent(gRenderer.window, nullptr);
        SDL_GL_DeleteContext(gRenderer.glContext);
        gRenderer.glContext = nullptr;
    }
    DestroySaverWindow(gRenderer);
    os::SetClockSource(nullptr);
}
