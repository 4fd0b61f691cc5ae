// The desktop's handler for web addresses, started directly: no shell sees the address.
#include <spawn.h>
#include <sys/wait.h>

#include <string>
#include <vector>

#include "os/system.h"

extern char** environ;

namespace os::system {

namespace {

std::vector<pid_t> gLaunched;  // handlers not yet reaped

// The handler may outlive the dialog's wait (a browser it starts can keep it running), so
// it is never waited for; finished ones are collected at the next launch and the rest
// when this process ends.
void ReapFinishedHandlers() {
    std::erase_if(gLaunched, [](pid_t pid) {
        int status = 0;
        pid_t done = waitpid(pid, &status, WNOHANG);
        return done != 0;  // ended, or no longer our child
    });
}

}  // namespace

bool LaunchAddress(const std::string& address) {
    ReapFinishedHandlers();
    std::string program = "xdg-open";
    std::string text = address;
    char* argv[] = {program.data(), text.data(), nullptr};
    pid_t pid = -1;
    if (posix_spawnp(&pid, program.c_str(), nullptr, nullptr, argv, environ) != 0) return false;
    gLaunched.push_back(pid);
    return true;
}

}  // namespace os::system
