/*
 * Keeps the run mode and ends the process, at session end after a shutdown hook.
 */
#include <cstdlib>

#include "os/os.h"

namespace os {

std::atomic<RunMode> gRunMode{RunMode::Unset};
static_assert(std::atomic<RunMode>::is_always_lock_free, "the signal handler writes the run mode");

void EndProcess(int code) { std::exit(code); }

namespace {
void (*gSessionShutdown)() = nullptr;
int gSessionCode = 0;
}  // namespace

void SetSessionEndShutdown(void (*shutdown)(), int code) {
    gSessionShutdown = shutdown;
    gSessionCode = code;
}

void EndSession() {
    gRunMode = RunMode::Quit;
    if (void (*shutdown)() = gSessionShutdown) {
        // Cleared before the call, so a shutdown that re-enters EndSession is not run again.
        gSessionShutdown = nullptr;
        shutdown();
    }
    EndProcess(gSessionCode);
}

bool EnterRunMode(RunMode mode) {
    RunMode unset = RunMode::Unset;
    // Swaps only from Unset, so an earlier Quit stays.
    return gRunMode.compare_exchange_strong(unset, mode);
}

}  // namespace os
