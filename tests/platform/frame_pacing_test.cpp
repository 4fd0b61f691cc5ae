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

// -delay: at least that many microseconds from frame to frame, never a faster cap than
// the display's own, and 0 leaves the pacing as it was. The counter runs at 1 MHz here.
TEST(FramePacing, TheHacksDelayRaisesTheCapInCounterUnits) {
    static int64_t now = 5000;
    static const os::ClockSource clock{[](int64_t* out) { return (*out = now), true; }, [] { return int64_t(1'000'000); },
                                       [] { return uint32_t(0); }, [](int64_t) {}};
    os::SetClockSource(&clock);
    struct Case {
        int64_t refreshPeriod, delay, period;
    } cases[] = {
        {0, 20'000, 20'000},       // no refresh cap: the delay alone
        {16'666, 20'000, 20'000},  // a slower cap than the display's
        {16'666, 10'000, 16'666},  // a faster one changes nothing
        {0, 0, 0},                 // no delay given
    };
    for (const Case& c : cases) {
        Renderer renderer;
        renderer.framePeriod = c.refreshPeriod;
        renderer.frameDeadline = 1;
        CapFrameRate(renderer, c.delay);
        EXPECT_EQ(renderer.framePeriod, c.period) << c.delay;
        if (c.period > c.refreshPeriod) {
            EXPECT_EQ(renderer.frameDeadline, now) << "the schedule starts now";
        }
    }
    os::SetClockSource(nullptr);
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
