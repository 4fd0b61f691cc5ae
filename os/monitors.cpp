/*
 * Chooses a monitor in separate passes, so a late primary still beats an earlier one at the
 * origin.
 */
#include "os/os.h"

namespace os {

Monitor PrimaryMonitor(const std::vector<Monitor>& monitors) {
    for (const Monitor& m : monitors) {
        if (m.primary) return m;
    }
    for (const Monitor& m : monitors) {
        if (m.x == 0 && m.y == 0) return m;
    }
    return monitors.empty() ? Monitor{} : monitors.front();
}

}  // namespace os
