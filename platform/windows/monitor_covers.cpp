// Covering the other monitors is still to come on Windows: they keep showing the desktop.
#include "platform/platform.h"

void CoverOtherMonitors(const std::vector<os::Monitor>&, const os::Monitor&) {}
void RemoveMonitorCovers() {}
