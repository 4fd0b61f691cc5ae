// What each system backend (os/linux/, os/windows/) gives the portable half of os/.
// Only os/ includes this; everything above it goes through os/os.h.
#pragma once

#include <string>

#include "os/os.h"

namespace os::system {

// The performance counter, millisecond timer and sleep of the running system.
const ClockSource& Clock();
SystemTime LocalTime();
// Shows a modal box with one OK button; false when no dialog could be shown.
bool ShowMessageBox(const std::string& text, const std::string& caption);
// Hands an address IsOpenableAddress accepted to the desktop's handler; false when it
// cannot be started.
bool LaunchAddress(const std::string& address);
// Removes one message of the system's own queue, translated, if any is waiting.
bool PollMessage(Message* out);

}  // namespace os::system
