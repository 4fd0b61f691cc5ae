#include "app/app.h"

namespace {

// "host:0.1" and "host:0" are the same display: the screen number does not matter.
std::string_view WithoutScreen(std::string_view display) {
    const size_t colon = display.rfind(':');
    const size_t dot = display.rfind('.');
    if (colon != std::string_view::npos && dot != std::string_view::npos && dot > colon) {
        display = display.substr(0, dot);
    }
    return display;
}

}  // namespace

bool IsRunningCopy(const os::ProcessInfo& process, const os::ProcessInfo& self) {
    // A copy is one by the Windows name, by the name this copy was started under (a package
    // installs it as "tindervale"), or by being the very same file under any name.
    const bool sameFile = process.fileInode != 0 && process.fileInode == self.fileInode &&
                          process.fileDevice == self.fileDevice;
    const bool copy = process.name == kExecutableName || (!self.name.empty() && process.name == self.name) || sameFile;
    // Another user's saver, one on another display, a zombie that nobody reaped and a
    // daemon's hack (its preview in a settings panel, say) all leave this session free to
    // run its own.
    return copy && !process.daemonHack && process.live && process.uid == self.uid &&
           WithoutScreen(process.display) == WithoutScreen(self.display);
}

void CheckSingleInstance() {
    // The running copy is itself in the list, so a second match means another copy.
    const os::ProcessInfo self = os::CurrentProcess();
    int count = 0;
    for (const os::ProcessInfo& process : os::ListProcesses()) {
        if (!IsRunningCopy(process, self)) continue;
        ++count;
        os::LogLine("gi gi");
        if (count > 1) os::EndProcess(0);
    }
}
