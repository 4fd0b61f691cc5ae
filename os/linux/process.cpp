/*
 * Turns quit signals into a run mode change and describes processes from their folders under
 * /proc. ListProcesses and CurrentProcess both fill their entries through ReadProcess, which takes
 * the display and the daemon's mark from the process's environment block. The environment setter
 * and the user and display queries act on the calling process itself.
 */
#include "os/os.h"
#include "os/linux/message_box.h"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>

#include <cstdlib>
#include <fstream>

namespace os {

namespace {
// Runs in signal context, so it only sets the mode and kills a box being shown, whose wait would
// otherwise hold up the quit.
void RequestQuit(int) {
    gRunMode = RunMode::Quit;
    system::EndShownMessageBox();
}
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

namespace {

// Reads in blocks to the end because /proc files report no useful size, stopping at 1 MiB. The
// last, short read fails the stream, but gcount still counts its bytes.
std::string ReadSmallFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::string text;
    char buffer[4096];
    while (in && text.size() < (1u << 20)) {
        in.read(buffer, sizeof buffer);
        text.append(buffer, size_t(in.gcount()));
    }
    return text;
}

// The value of `name` in a block of NUL-separated NAME=value entries.
std::string EnvironmentValue(std::string_view block, std::string_view name) {
    while (!block.empty()) {
        size_t end = block.find('\0');
        std::string_view entry = block.substr(0, end);
        // The '=' must come right after the name, so DISPLAY does not match DISPLAYS=1; the size
        // test keeps that index in range.
        if (entry.size() > name.size() && entry.substr(0, name.size()) == name && entry[name.size()] == '=') {
            return std::string(entry.substr(name.size() + 1));
        }
        if (end == std::string_view::npos) break;
        block.remove_prefix(end + 1);
    }
    return {};
}

// One process's entry; false when it is gone or unreadable.
bool ReadProcess(const std::string& dir, ProcessInfo& info) {
    std::ifstream comm(dir + "/comm");
    if (!comm || !std::getline(comm, info.name)) return false;
    struct stat file {};
    // Follows the link to the executable; if that fails, the file fields keep their defaults and
    // the process still counts.
    if (stat((dir + "/exe").c_str(), &file) == 0) {
        info.fileDevice = uint64_t(file.st_dev);
        info.fileInode = uint64_t(file.st_ino);
    }
    struct stat owner {};
    if (stat(dir.c_str(), &owner) == 0) info.uid = owner.st_uid;
    // The state follows the name in parentheses, which may itself hold blanks.
    const std::string statLine = ReadSmallFile(dir + "/stat");
    // The last ')' ends the name even if the name holds one: in "7 (a b) S 1" it is at 6 and the
    // state at 8.
    const size_t close = statLine.rfind(')');
    if (close != std::string::npos && close + 2 < statLine.size()) {
        const char state = statLine[close + 2];
        info.live = state != 'Z' && state != 'X' && state != 'x';
    }
    const std::string environment = ReadSmallFile(dir + "/environ");
    info.display = EnvironmentValue(environment, "DISPLAY");
    info.daemonHack = !EnvironmentValue(environment, "XSCREENSAVER_WINDOW").empty();
    return true;
}

}  // namespace

std::vector<ProcessInfo> ListProcesses() {
    std::vector<ProcessInfo> processes;
    DIR* proc = opendir("/proc");
    if (!proc) return processes;
    while (dirent* entry = readdir(proc)) {
        const char* id = entry->d_name;
        // Process folders are named by number; this passes over "self", "." and the rest.
        if (*id < '1' || *id > '9') continue;
        ProcessInfo info;
        if (ReadProcess(std::string("/proc/") + id, info)) processes.push_back(std::move(info));
    }
    closedir(proc);
    return processes;
}

ProcessInfo CurrentProcess() {
    ProcessInfo self;
    ReadProcess("/proc/self", self);
    // Replaces what ReadProcess found: /proc shows the environment as it was at program start,
    // without later setenv changes.
    self.uid = CurrentUserId();
    self.display = CurrentDisplay();
    return self;
}

bool ProcessCommandLine(std::string*) { return false; }

void SetEnvironmentValue(const std::string& name, const std::string& value) {
    setenv(name.c_str(), value.c_str(), 1);
}

uint32_t CurrentUserId() { return getuid(); }

std::string CurrentDisplay() {
    const char* display = std::getenv("DISPLAY");
    return display ? display : "";
}

}  // namespace os
