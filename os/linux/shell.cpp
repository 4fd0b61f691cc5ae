// The shell's "open" verb for web addresses: the desktop's handler, started directly.
#include "os/os.h"

#include <spawn.h>
#include <sys/wait.h>

#include <string>
#include <vector>

extern char** environ;

namespace os {

namespace {

ShellOpenRecorder gRecorder;
std::vector<pid_t> gLaunched;  // handlers not yet reaped

bool StartsWithNoCase(std::string_view text, std::string_view prefix) {
    if (text.size() < prefix.size()) return false;
    for (size_t i = 0; i < prefix.size(); ++i) {
        char c = text[i];
        if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
        if (c != prefix[i]) return false;
    }
    return true;
}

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

bool IsOpenableAddress(std::string_view address) {
    size_t schemeLength;
    if (StartsWithNoCase(address, "http://")) {
        schemeLength = 7;
    } else if (StartsWithNoCase(address, "https://")) {
        schemeLength = 8;
    } else {
        return false;
    }
    if (address.size() == schemeLength) return false;
    // Blanks and control bytes have no place in an address; a handler could split on them.
    for (char c : address) {
        if (static_cast<unsigned char>(c) <= 0x20 || c == 0x7F) return false;
    }
    return true;
}

void SetShellOpenRecorder(ShellOpenRecorder recorder) { gRecorder = std::move(recorder); }

bool ShellOpen(std::string_view address) {
    if (!IsOpenableAddress(address)) return false;
    std::string text(address);
    if (gRecorder) {
        gRecorder(text);
        return true;
    }
    ReapFinishedHandlers();
    std::string program = "xdg-open";
    char* argv[] = {program.data(), text.data(), nullptr};
    pid_t pid = -1;
    if (posix_spawnp(&pid, program.c_str(), nullptr, nullptr, argv, environ) != 0) return false;
    gLaunched.push_back(pid);
    return true;
}

}  // namespace os
