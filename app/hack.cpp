// The saver as a screensaver daemon's hack: the same load sequence, frame and shutdown as
// the full-screen saver, drawn into a window the daemon owns. The daemon decides when it
// ends (SIGTERM, or destroying the window); nothing here changes the display mode or gamma.
#include <cstdio>
#include <cstdlib>

#include "app/app.h"
#include "archive/archive.h"
#include "platform/platform.h"
#include "settings/settings.h"
#include "sound/sound.h"

namespace {

WindowPlace OwnWindowPlace(const HackGeometry& g) {
    return {g.width, g.height, g.x, g.y, g.placed, g.fromRight, g.fromBottom};
}

}  // namespace

int RunHack(const HackOptions& options) {
    if (!options.error.empty()) {
        std::fprintf(stderr, "Tindervale: %s\n%s", options.error.c_str(), HackUsage(false).c_str());
        return 1;
    }
    ApplyHackOptions(options, gSettings);  // for this run only: nothing is stored
    // Everything that talks to X (ours, SDL's, the driver's) opens $DISPLAY.
    if (!options.display.empty()) setenv("DISPLAY", options.display.c_str(), 1);
    if (os::gRunMode == os::RunMode::Quit) return 0;  // stopped by its host while starting

    os::LogLine("Starting...");
    const bool opened = options.target == HackOptions::Target::Window
                            ? CreateOwnHostWindow(gRenderer, OwnWindowPlace(options.geometry), "Tindervale")
                            : OpenHostWindow(gRenderer, options.target == HackOptions::Target::WindowId ? options.windowId : 0);
    if (!opened) return 1;
    gRenderer.fullScreen = false;
    gRenderer.fadeTimer = 0;
    // A SIGTERM that came before this point still counts; one during loading ends the run
    // as soon as loading is done.
    if (os::gRunMode != os::RunMode::Quit) os::gRunMode = os::RunMode::Saver;

    LoadSequence();
    CapFrameRate(gRenderer, options.delayMicroseconds);
    os::LogLine("OpenGL initialized");
    if (gSettings.musicEnabled) {
        StartMusic(nullptr, gSettings.volume, [] { return GetAsset(kMusicAsset); });
        os::LogLine("Sound initialized");
    }
    RunMainLoop();
    ShutdownSaver();
    return 0;
}
