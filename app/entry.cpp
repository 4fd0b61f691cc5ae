#include <csignal>

#include "app/app.h"
#include "settings/settings.h"

#ifndef TINDERVALE_LOG_PATH
#define TINDERVALE_LOG_PATH ""
#endif

namespace {

// A request to stop from outside ends the running mode through its normal shutdown, so the
// display is put back as it was.
void RequestQuit(int) { os::gRunMode = os::RunMode::Quit; }

void InstallQuitSignals() {
    struct sigaction action {};
    action.sa_handler = RequestQuit;
    sigemptyset(&action.sa_mask);
    for (int signal : {SIGINT, SIGTERM, SIGHUP}) sigaction(signal, &action, nullptr);
}

}  // namespace

int SaverMain(int argc, char** argv) {
    InstallQuitSignals();
    ParseEmbeddedDefaults();
    os::OpenLog(TINDERVALE_LOG_PATH);
    CheckSingleInstance();
    LoadSettings(gSettings);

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
