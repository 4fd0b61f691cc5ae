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
    CheckSingleInstance();
    LoadSettings(gSettings);
    OpenAssetPack();

    os::gRunMode = ParseCommandLine(CommandLineFromArgs(argc, argv));
    if (os::gRunMode == os::RunMode::Configure) {
        os::gRunMode = os::RunMode::Quit;  // the configuration dialog arrives with the settings
    }
    if (os::gRunMode == os::RunMode::Saver) RunSaver();
    if (os::gRunMode == os::RunMode::Preview) {
        os::gRunMode = os::RunMode::Quit;  // the preview picture arrives later
    }
    return 1;
}
