#include <gtest/gtest.h>

#include "platform/platform.h"

// Every monitor but the room's gets a cover, whatever its place; one that shows nothing
// (a zero size) does not.
TEST(MonitorCovers, CoverEveryMonitorButTheRoomsThatShowsSomething) {
    const os::Monitor room{0, 0, 1024, 768, true};
    const std::vector<os::Monitor> monitors = {
        {-1280, 0, 1280, 1024, false}, room, {1024, 0, 1024, 768, false}, {2048, 0, 0, 0, false}};
    const std::vector<os::Monitor> covered = MonitorsToCover(monitors, room);
    ASSERT_EQ(covered.size(), 2u);
    EXPECT_EQ(covered[0].x, -1280);
    EXPECT_EQ(covered[1].x, 1024);
    EXPECT_TRUE(MonitorsToCover({room}, room).empty());
    // A monitor of the room's size elsewhere is another monitor.
    EXPECT_EQ(MonitorsToCover({room, {0, 768, 1024, 768, false}}, room).size(), 1u);
}
