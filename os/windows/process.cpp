// Processes as the Toolhelp snapshot lists them, and the quit requests a console sends.
#include <windows.h>
#include <tlhelp32.h>

#include <csignal>
#include <cstdlib>

#include "os/os.h"

namespace os {

namespace {

void RequestQuit(int) { gRunMode = RunMode::Quit; }

BOOL WINAPI ConsoleQuit(DWORD) {
    gRunMode = RunMode::Quit;
    return TRUE;
}

}  // namespace

void InstallQuitSignals() {
    std::signal(SIGINT, RequestQuit);
    std::signal(SIGTERM, RequestQuit);
    SetConsoleCtrlHandler(ConsoleQuit, TRUE);
}

// Every process of the system by its executable's file name: the one-copy rule of this
// system compares names only, so the user, the display and the state stay at the values
// CurrentUserId and CurrentDisplay report.
std::vector<ProcessInfo> ListProcesses() {
    std::vector<ProcessInfo> processes;
    HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
    if (snapshot == INVALID_HANDLE_VALUE) return processes;
    PROCESSENTRY32 entry{};
    entry.dwSize = sizeof entry;
    for (BOOL more = Process32First(snapshot, &entry); more; more = Process32Next(snapshot, &entry)) {
        ProcessInfo info;
        info.name = entry.szExeFile;
        processes.push_back(std::move(info));
    }
    CloseHandle(snapshot);
    return processes;
}

// Only the name "Tindervale.scr" makes a copy on this system, as the rule has it, so this
// process offers no name or file of its own to match.
ProcessInfo CurrentProcess() { return {}; }

bool ProcessCommandLine(std::string* out) {
    const char* text = GetCommandLineA();
    if (!text) return false;
    *out = text;
    return true;
}

void SetEnvironmentValue(const std::string& name, const std::string& value) {
    _putenv_s(name.c_str(), value.c_str());
}

uint32_t CurrentUserId() { return 0; }

std::string CurrentDisplay() { return {}; }

}  // namespace os
