// The shell's "open" verb for web addresses: only http(s) ever reaches the system's handler.
#include "os/system.h"

namespace os {

namespace {

ShellOpenRecorder gRecorder;

bool StartsWithNoCase(std::string_view text, std::string_view prefix) {
    if (text.size() < prefix.size()) return false;
    for (size_t i = 0; i < prefix.size(); ++i) {
        char c = text[i];
        if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
        if (c != prefix[i]) return false;
    }
    return true;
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
    return system::LaunchAddress(text);
}

}  // namespace os
