#include <algorithm>
#include <GL/gl.h>
#include <gtest/gtest.h>

#include "platform/platform.h"
#include "tests/platform/frame_run.h"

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
        {1000, 1150, 1100},  // late by less than a period: the schedule holds, no sleep
        {1000, 1200, 1100},  // a whole period late still holds it
        {1000, 1350, 1350},  // further behind restarts the schedule, no burst to catch up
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

// Frames that now and then run long still come at the refresh rate: the quick ones after a
// long one make its time up, where restarting the schedule at every long frame loses it.
TEST(FramePacing, FramesOfVaryingLengthKeepTheRateOnAverage) {
    const int64_t period = 100;
    int64_t deadline = 0, start = 0;
    const int64_t lengths[] = {80, 130, 70, 120, 90};  // a mean of 98
    for (int i = 0; i < 100; ++i) {
        const int64_t end = start + lengths[i % 5];
        deadline = NextFrameDeadline(deadline, end, period);
        start = std::max(end, deadline);  // the sleep, where there is one
    }
    EXPECT_LT(start, 101 * period);  // restarting at each long frame: 108 periods
}

TEST(DrawInParts, StopsWhenFramesAreShortAndStartsWhenTheyGrowLong) {
    const double period = 1.0 / 60;
    struct Case {
        bool on;
        double frame;
        bool next;
    } cases[] = {
        {true, period * 0.5, false},   // short: one part will do
        {true, period * 0.8, true},    // in the margin: stays as it is
        {false, period * 0.8, false},
        {false, period * 0.95, true},  // long without parts: parts again
        {true, period * 1.5, true},
        {true, -1.0, true},            // no time to go by
    };
    for (const Case& c : cases) EXPECT_EQ(NextDrawInParts(c.on, c.frame, period), c.next) << c.on << " " << c.frame;
    EXPECT_TRUE(NextDrawInParts(true, 0.001, 0)) << "no refresh period known";
}

TEST(DrawInParts, DecidesAfterAWindowAndHoldsPartsThatStartedAgain) {
    Renderer r;
    const int64_t f = 1'000'000;  // counter units a second
    r.refreshPeriod = f / 60;
    int64_t now = 1000;
    auto run = [&](double seconds, int64_t frame) {
        RunFrames(now, seconds, frame, r.refreshPeriod, f, [&](int64_t t, int64_t at) { UpdateDrawInParts(r, t, at, f); });
    };
    EXPECT_TRUE(r.drawInParts.on) << "in parts until the frames are known";
    run(kDrawInPartsWindowSeconds * 0.5, f / 200);
    EXPECT_TRUE(r.drawInParts.on) << "not before a whole window";
    run(kDrawInPartsWindowSeconds + 0.1, f / 200);
    EXPECT_FALSE(r.drawInParts.on);
    run(2 * kDrawInPartsWindowSeconds + 0.1, f / 62);  // 0.97 of the period, a whole window of it
    EXPECT_TRUE(r.drawInParts.on);
    // short frames again, but parts that have just started again stay a while
    run(kDrawInPartsHoldSeconds - 2 * kDrawInPartsWindowSeconds, f / 200);
    EXPECT_TRUE(r.drawInParts.on);
    run(kDrawInPartsHoldSeconds, f / 200);
    EXPECT_FALSE(r.drawInParts.on);
    // without a refresh period nothing moves
    r.refreshPeriod = 0;
    r.drawInParts = DrawInParts{};
    run(3 * kDrawInPartsWindowSeconds, f / 200);
    EXPECT_TRUE(r.drawInParts.on);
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
