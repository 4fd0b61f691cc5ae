#include "os/os.h"

#include <dirent.h>

#include <cstdlib>
#include <fstream>

namespace os {

RunMode gRunMode = RunMode::None;

void ExitProcess(int code) { std::exit(code); }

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
