#include "os/os.h"

#include <dirent.h>

#include <atomic>
#include <csignal>

#include <cstdlib>
#include <fstream>

namespace os {

std::atomic<RunMode> gRunMode{RunMode::Unset};
static_assert(std::atomic<RunMode>::is_always_lock_free, "the signal handler writes the run mode");

void ExitProcess(int code) { std::exit(code); }

namespace {
void RequestQuit(int) { gRunMode = RunMode::Quit; }
}  // namespace

void InstallQuitSignals() {
    struct sigaction action {};
    action.sa_handler = RequestQuit;
    sigemptyset(&action.sa_mask);
    sigset_t quitSignals;
    sigemptyset(&quitSignals);
    for (int signal : {SIGINT, SIGTERM, SIGHUP}) {
        sigaction(signal, &action, nullptr);
        sigaddset(&quitSignals, signal);
    }
    // A starter that blocked them would leave us deaf to them; one already pending is
    // taken now, by the handler.
    sigprocmask(SIG_UNBLOCK, &quitSignals, nullptr);
}

bool EnterRunMode(RunMode mode) {
    RunMode unset = RunMode::Unset;
    return gRunMode.compare_exchange_strong(unset, mode);
}

std::vector<std::string> ListProcessNames() {
    std::vector<std::string> names;
    DIR* proc = opendir("/proc");
    if (!proc) return names;
    while (dirent* entry = readdir(proc)) {
        const char* id = entry->d_name;
        if (*id < '1' || *id > '9') continue;
        std::ifstream comm(std::string("/proc/") + id + "/comm");
        std::string name;
        if (comm && std::getline(comm, name)) names.push_back(name);
    }
    closedir(proc);
    return names;
}

}  // namespace os
