// The real saver executable, started as a user would start it, with its environment under
// the test's control.
#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

namespace testsupport {

// Starts build/Tindervale.scr with the arguments; `environment` entries ("NAME=value")
// replace or add to the test's own. Returns the pid, or -1.
pid_t SpawnSaver(const std::vector<std::string>& args, const std::vector<std::string>& environment = {});
pid_t Spawn(const std::string& program, const std::vector<std::string>& args,
            const std::vector<std::string>& environment = {});
// Waits for the process and returns its exit status, or 128 + the signal that ended it.
int ExitStatus(pid_t pid);

// Watches the test display for the next window to be mapped.
class WindowWatch {
public:
    WindowWatch();  // starts watching; create it before starting the saver
    ~WindowWatch();
    // Blocks, without polling, until a window is mapped; false after `timeoutMs`.
    bool WaitForMappedWindow(int timeoutMs);
    void* display() const { return display_; }

private:
    void* display_ = nullptr;
};

}  // namespace testsupport
