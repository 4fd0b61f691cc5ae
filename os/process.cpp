#include "os/os.h"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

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
        const std::string dir = std::string("/proc/") + id;
        // Only this user's live processes: an exited copy that nobody has reaped yet is
        // not running, and another user's copy is not ours to defer to.
        struct stat owner {};
        if (::stat(dir.c_str(), &owner) != 0 || owner.st_uid != getuid()) continue;
        std::ifstream statFile(dir + "/stat");
        std::string line;
        if (!std::getline(statFile, line)) continue;
        const size_t close = line.rfind(')');
        if (close == std::string::npos || close + 2 >= line.size()) continue;
        if (line[close + 2] == 'Z' || line[close + 2] == 'X') continue;
        std::ifstream comm(dir + "/comm");
        std::string name;
        if (comm && std::getline(comm, name)) names.push_back(name);
    }
    closedir(proc);
    return names;
}

}  // namespace os
