#include "app/app.h"
#include "archive/archive.h"
#include "effects/effects.h"
#include "models/models.h"
#include "overlay/overlay.h"
#include "platform/platform.h"
#include "render/render.h"
#include "scene/scene.h"
#include "settings/settings.h"
#include "sound/sound.h"
#include "textures/textures.h"

namespace {

// The window class's icon: resource 135, a 32-bit TGA.
constexpr int32_t kWindowIconResource = 135;

void SetSaverWindowIcon(NativeWindow window) {
    const ResourceBlob blob = FindResourceBlob("ICON", kWindowIconResource);
    if (!blob.data) return;
    const std::optional<DecodedImage> icon = DecodeTgaBytes({blob.data, blob.size});
    if (icon && icon->components == 4) SetWindowIcon(window, icon->width, icon->height, icon->pixels.get());
}

}  // namespace

void RunSaver() {
    os::LogLine("Starting...");
    os::LogLine("Starting init OpenGL");

    const VideoMode& mode = SelectedVideoMode(gSettings);
    gRenderer.width = mode.width;
    gRenderer.height = mode.height;
    gRenderer.bitsPerPixel = mode.bitsPerPixel;

    gRenderer.cursorCurrent = gRenderer.cursorPrevious = os::PointerPosition();
    gRenderer.fadeTimer = 0;
    gRenderer.fullScreen = true;

    gRenderer.window = CreateSaverWindow("Tindervale", mode.width, mode.height);
    os::LogLine("Creating window...");
    if (!gRenderer.window) {
        os::LogLine("Create Window failed!");
        os::ReportFailure(os::InitVideo() ? "the saver's window could not be created" : "no X display to draw on");
        return;
    }
    gRenderer.windowId = WindowNumber(gRenderer.window);
    SetSaverWindowIcon(gRenderer.window);
    os::LogLine("Window is create");

    LoadSequence();
    os::LogLine("OpenGL initialized");

    if (gSettings.musicEnabled) {
        StartMusic(gRenderer.window, gSettings.volume, [] { return GetAsset(kMusicAsset); });
        os::LogLine("Sound initialized");
    }

    // The status every way out of the saver's loop ends with.
    os::SetSessionEndShutdown(ShutdownSaver, 1);
    RunMainLoop();
    os::SetSessionEndShutdown(nullptr, 0);
    ShutdownSaver();
}

void LoadSequence() {
    StartOpenGl(gRenderer);
    if (gRenderer.cannotDraw) return;  // said so; nothing of the room could be shown
    // Whether the scale is automatic depends on the renderer GL has just named.
    ConfigureRenderScale(gRenderer, gSettings.renderScalePercent);
    os::LogLine("Loading data...");
    gTransitionPending = 0;
    gTransitionAlpha = 0;
    ConnectWorld();
    // A host may destroy its window at any moment of loading; after that nothing more is
    // loaded or drawn, and the run ends through the normal shutdown.
    if (HostWindowGone(gRenderer)) return;
    DrawLoadingScreen();
    if (HostWindowGone(gRenderer)) return;
    LoadOverlayTextures();
    if (HostWindowGone(gRenderer)) return;
    LoadScene();
    os::LogLine("Loading models");
    if (HostWindowGone(gRenderer)) return;
    WarmUpSnapshotCopy(gRenderer);
    if (HostWindowGone(gRenderer)) return;
    WarmUpScenePasses(gScene);
}

void ShutdownSaver() {
    // This repeats the condition under which the music was started, so the setting has to stay the
    // same during a run.
    if (gSettings.musicEnabled) CloseSoundSystem();
    os::LogLine("Set old Gamma: " + os::FormatNumber(gRenderer.savedGamma));
    // The measured exponent is only logged: the ramp the display had is put back exactly,
    // so a calibrated curve survives the run.
    RestoreDisplayGamma();
    DestroyScene(gScene);
    ReleaseAllTextures();
    ReleaseAllEmitters(gParticleManager);
    ReleaseAllModels();
    // Textures and models go first, while the renderer is still up; the window follows it, and the
    // log closes last so that the earlier steps can still write to it.
    ShutdownRenderer(gRenderer);
    DestroySaverWindow(gRenderer);
    os::ShutdownVideo();
    os::CloseLog();
}
