#include <GL/gl.h>
#include <gtest/gtest.h>

#include "platform/platform.h"

namespace {

TEST(FramePacing, DeadlinesFollowThePeriodAndNeverLagBehindNow) {
    EXPECT_EQ(FramePeriodFor(60), 16'666'666);
    EXPECT_EQ(FramePeriodFor(0), FramePeriodFor(60));  // the display did not say
    EXPECT_EQ(FramePeriodFor(144), 6'944'444);
    struct Case {
        int64_t deadline, now, next;
    } cases[] = {
        {1000, 1005, 1100},  // a quick frame waits for its slot
        {1000, 1100, 1100},  // exactly on time
        {1000, 1350, 1350},  // a long frame restarts the schedule, no burst to catch up
    };
    for (const Case& c : cases) EXPECT_EQ(NextFrameDeadline(c.deadline, c.now, 100), c.next) << c.now;
}

TEST(QuadQueue, SkipsOnlyQuadsThatCannotChangeAPixel) {
    struct Case {
        float alpha;
        uint32_t source, dest;
        bool drawn;
    } cases[] = {
        {0.0f, GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, false},
        {-0.2f, GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, false},  // the snapshot's alpha runs below 0
        {0.0f, GL_SRC_ALPHA, GL_ONE, false},
        {0.01f, GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, true},
        {0.0f, GL_ONE, GL_ZERO, true},  // replaces whatever its alpha
        {0.0f, GL_ONE, GL_ONE, true},
    };
    for (const Case& c : cases) {
        OverlayQuad quad;
        quad.alpha = c.alpha;
        quad.blendSource = c.source;
        quad.blendDest = c.dest;
        EXPECT_EQ(QuadChangesPixels(quad), c.drawn) << c.alpha << " " << c.source << " " << c.dest;
    }
}

}  // namespace
