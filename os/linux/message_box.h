// What the Linux message box gives the rest of the Linux backend.
#pragma once

namespace os::system {

// Ends a box being shown, so that the toolkit's wait returns and the saver can quit; safe in
// a signal handler.
void EndShownMessageBox();

}  // namespace os::system
