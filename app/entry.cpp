#include <cstdio>
#include <cstdlib>

#include "app/app.h"
#include "archive/archive.h"
#include "settings/settings.h"

#ifndef TINDERVALE_LOG_PATH
#define TINDERVALE_LOG_PATH ""
#endif

int SaverMain(int argc, char** argv) {
    os::InstallQuitSignals();
    ParseEmbeddedDefaults();
    os::OpenLog(TINDERVALE_LOG_PATH);
    // A daemon may run one hack per monitor, and it ends them itself: the one-copy rule is
    // for the modes a user starts.
    const HackOptions hack = ParseHackOptions({argv + (argc > 0 ? 1 : 0), argv + argc},
                                              std::getenv("XSCREENSAVER_WINDOW"));
    // Asking what the program is, or how to start it, needs no display and no settings.
    if (hack.action == HackOptions::Action::Help) {
        std::fputs(HackUsage(true).c_str(), stdout);
        return 0;
    }
    if (hack.action == HackOptions::Action::Version) {
        std::fputs(VersionText().c_str(), stdout);
        return 0;
    }
    if (hack.isHack && !hack.error.empty()) return RunHack(hack);  // says what is wrong
    if (!hack.isHack) CheckSingleInstance();
    LoadSettings(gSettings);
    OpenAssetPack();
    if (hack.isHack) return RunHack(hack);

    // A quit signal that came during start-up wins over the command line.
    os::EnterRunMode(ParseCommandLine(CommandLineFromArgs(argc, argv)));
    if (os::gRunMode == os::RunMode::Configure && !RunConfigurationDialog()) {
        // No display for the dialog: say where the settings are kept instead.
        std::fprintf(stderr, "Tindervale: no display for the settings dialog; the settings are kept in %s\n",
                     (os::ConfigHome() + "/Quorvane/Tindervale/registry.reg").c_str());
        os::gRunMode = os::RunMode::Quit;
    }
    if (os::gRunMode == os::RunMode::Saver) RunSaver();
    if (os::gRunMode == os::RunMode::Preview) RunPreview();
    return 1;
}
