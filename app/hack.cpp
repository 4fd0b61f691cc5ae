// The saver as a screensaver daemon's hack: the same load sequence, frame and shutdown as
// the full-screen saver, drawn into a window the daemon owns. The daemon decides when it
// ends (SIGTERM, or destroying the window); nothing here changes the display mode or gamma.
#include <cstdio>

#include "app/app.h"
#include "archive/archive.h"
#include "platform/platform.h"
#include "settings/settings.h"
#include "sound/sound.h"

namespace {

// The size of the trial window that -window opens: the proportions the room is framed for.
constexpr int32_t kOwnWindowWidth = 1024;
constexpr int32_t kOwnWindowHeight = 768;

}  // namespace

int RunHack(const HackOptions& options) {
    if (!options.error.empty()) {
        std::fprintf(stderr, "Tindervale: %s\n", options.error.c_str());
        return 1;
    }
    ApplyHackOptions(options, gSettings);  // for this run only: nothing is stored
    if (os::gRunMode == os::RunMode::Quit) return 0;  // stopped by its host while starting

    os::LogLine("Starting...");
    const bool opened = options.target == HackOptions::Target::Window
                            ? CreateOwnHostWindow(gRenderer, kOwnWindowWidth, kOwnWindowHeight, "Tindervale")
                            : OpenHostWindow(gRenderer, options.target == HackOptions::Target::WindowId ? options.windowId : 0);
    if (!opened) return 1;
    gRenderer.fullScreen = false;
    gRenderer.fadeTimer = 0;
    // A SIGTERM that came before this point still counts; one during loading ends the run
    // as soon as loading is done.
    if (os::gRunMode != os::RunMode::Quit) os::gRunMode = os::RunMode::Saver;

    LoadSequence();
    os::LogLine("OpenGL initialized");
    if (gSettings.musicEnabled) {
        StartMusic(nullptr, gSettings.volume, [] { return GetAsset(kMusicAsset); });
        os::LogLine("Sound initialized");
    }
    RunMainLoop();
    const bool drew = !gRenderer.cannotDraw;
    ShutdownSaver();
    return drew ? 0 : 1;
}
