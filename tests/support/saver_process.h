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
// The same executable under the name it is installed with as a hack ("tindervale", a link
// in $TMPDIR), which copies of "Tindervale.scr" elsewhere on the machine do not stop.
std::string HackProgram();
pid_t SpawnHack(const std::vector<std::string>& args, const std::vector<std::string>& environment = {});
// The hack with its standard error and output in the file `errorFile`.
pid_t SpawnHackWithErrors(const std::vector<std::string>& args, const std::vector<std::string>& environment,
                          const std::string& errorFile);
pid_t Spawn(const std::string& program, const std::vector<std::string>& args,
            const std::vector<std::string>& environment = {});
// The saver started with these signals blocked, as a careless starter may leave them.
pid_t SpawnSaverWithSignalsBlocked(const std::vector<std::string>& args, const std::vector<int>& signals);
// Waits for the process and returns its exit status, or 128 + the signal that ended it.
int ExitStatus(pid_t pid);
// The same, but a process still running after `timeoutMs` is killed and -1 returned, so a
// test can never hang on it.
int ExitStatusWithin(pid_t pid, int timeoutMs);
// Presses the key until the process ends (a press can be lost while its window is still
// being set up); returns its exit status, or -1 when it never ends. The key goes to the test
// display, or to `display` when one is named.
int PressKeyUntilExit(pid_t pid, unsigned long keysym, const std::string& display = {});

// Watches the test display for the next window of one process to be mapped. Other test
// programs share the display and map windows of their own meanwhile; the owner is known by
// the _NET_WM_PID its toolkit sets before mapping.
class WindowWatch {
public:
    WindowWatch();  // starts watching; create it before starting the saver
    ~WindowWatch();
    // Blocks, without polling, until a window of `owner` is mapped; false after `timeoutMs`.
    bool WaitForMappedWindow(pid_t owner, int timeoutMs);
    void* display() const { return display_; }
    unsigned long mappedWindow() const { return mapped_; }  // the X window last seen mapped

private:
    void* display_ = nullptr;
    unsigned long mapped_ = 0;
};

}  // namespace testsupport
