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

bool IsRunningCopy(const os::ProcessInfo& process, uint32_t userId, std::string_view display) {
    // Another user's saver, one on another display and a zombie that nobody reaped all
    // leave this session free to run its own.
    return process.name == kExecutableName && process.live && process.uid == userId &&
           WithoutScreen(process.display) == WithoutScreen(display);
}

void CheckSingleInstance() {
    // The running copy is itself in the list, so a second match means another copy.
    const uint32_t user = os::CurrentUserId();
    const std::string display = os::CurrentDisplay();
    int count = 0;
    for (const os::ProcessInfo& process : os::ListProcesses()) {
        if (!IsRunningCopy(process, user, display)) continue;
        ++count;
        os::LogLine("gi gi");
        if (count > 1) os::EndProcess(0);
    }
}
