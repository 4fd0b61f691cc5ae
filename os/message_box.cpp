#include <cstdio>

#include "os/system.h"

namespace os {

namespace {
MessageBoxRecorder gRecorder;
}

void SetMessageBoxRecorder(MessageBoxRecorder recorder) { gRecorder = std::move(recorder); }

void ShowMessageBox(std::string_view text, std::string_view caption) {
    MessageBoxCall call{std::string(text), std::string(caption)};
    if (gRecorder) {
        gRecorder(call);
        return;
    }
    if (!system::ShowMessageBox(call.text, call.caption)) {
        // No display to show it on: the terminal is the next best place.
        std::fprintf(stderr, "%s: %s\n", call.caption.c_str(), call.text.c_str());
    }
}

}  // namespace os
