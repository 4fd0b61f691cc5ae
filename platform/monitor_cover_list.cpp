/*
 * Keeps the monitors' order while dropping those without area and any whose position and size both
 * equal the room's.
 */
#include "platform/platform.h"

std::vector<os::Monitor> MonitorsToCover(const std::vector<os::Monitor>& monitors, const os::Monitor& room) {
    std::vector<os::Monitor> covered;
    for (const os::Monitor& m : monitors) {
        if (m.x == room.x && m.y == room.y && m.width == room.width && m.height == room.height) continue;
        if (m.width <= 0 || m.height <= 0) continue;
        covered.push_back(m);
    }
    return covered;
}
