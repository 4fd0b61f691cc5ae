#include "os/os.h"

#include <dirent.h>

#include <csignal>

#include <cstdlib>
#include <fstream>

namespace os {

RunMode gRunMode = RunMode::Unset;

void ExitProcess(int code) { std::exit(code); }

namespace {
void RequestQuit(int) { gRunMode = RunMode::Quit; }
}  // namespace

void InstallQuitSignals() {
    struct sigaction action {};
    action.sa_handler = RequestQuit;
    sigemptyset(&action.sa_mask);
    for (int signal : {SIGINT, SIGTERM, SIGHUP}) sigaction(signal, &action, nullptr);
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
