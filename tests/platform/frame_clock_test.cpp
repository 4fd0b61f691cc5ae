/*
 * Drives UpdateFrameClock with a hand-moved clock and checks the smoothed step length and the
 * frame rate figures. Frame moves the counter and the millisecond timer together and then updates
 * once, so a test is a list of frame lengths. The clock source is global, so it is installed
 * before each test and removed after it.
 */
#include <gtest/gtest.h>

#include "platform/platform.h"

namespace {

// A counter of 1 GHz and a millisecond timer that the test moves by hand.
int64_t gCounter = 0;
uint32_t gTicks = 0;
// When false, the counter read reports failure and UpdateFrameClock has to use the millisecond
// timer.
bool gCounterWorks = true;

const os::ClockSource kTestClock{
    [](int64_t* out) { *out = gCounter; return gCounterWorks; },
    [] { return int64_t(1'000'000'000); },
    [] { return gTicks; },
};

class FrameClockTest : public testing::Test {
protected:
    void SetUp() override {
        gCounter = 0;
        gTicks = 5000;
        gCounterWorks = true;
        os::SetClockSource(&kTestClock);
        // Must equal the frequency kTestClock reports, or elapsed counts would convert to the
        // wrong time.
        clock.qpcFrequency = 1'000'000'000;
        clock.qpcPrevious = 0;
    }
    void TearDown() override { os::SetClockSource(nullptr); }

    // Advances both clocks by `seconds` and runs one update.
    void Frame(double seconds, float fadeTimer = 1) {
        gCounter += int64_t(seconds * 1e9);
        // Adding 0.5 rounds to the nearest millisecond, so a frame of 1/55 s (18.18 ms) adds 18.
        gTicks += uint32_t(seconds * 1000 + 0.5);
        UpdateFrameClock(clock, fadeTimer);
    }

    FrameClock clock;
};

TEST_F(FrameClockTest, FirstStepIsCloseToOneBecauseTheHistoryStartsAtOne) {
    Frame(1.0 / 55);  // exactly one step unit with the counter
    EXPECT_NEAR(clock.dt, 1.0f, 1e-4);
    FrameClock other;
    other.qpcFrequency = clock.qpcFrequency;
    // Starting from the current counter makes the first difference just the two units added below.
    // Averaged with fifteen initial ones, that gives 17 / 16 = 1.0625.
    other.qpcPrevious = gCounter;
    gCounter += 2'000'000'000 / 55;  // two units
    UpdateFrameClock(other, 1);
    EXPECT_NEAR(other.dt, (2.0f + 15) / 16, 1e-4);
}

TEST_F(FrameClockTest, ASlowFrameRaisesTheNextSixteenStepsOnly) {
    for (int i = 0; i < 20; ++i) Frame(1.0 / 55);
    Frame(0.5);  // 27.5 units
    // One long step among sixteen gives 42.5 / 16, about 2.66. It stays in the average for its own
    // frame and the next 15, then drops out.
    const float raised = (27.5f + 15) / 16;
    EXPECT_NEAR(clock.dt, raised, 1e-3);
    for (int i = 0; i < 15; ++i) {
        Frame(1.0 / 55);
        EXPECT_NEAR(clock.dt, raised, 1e-3) << "frame " << i;
    }
    Frame(1.0 / 55);
    EXPECT_NEAR(clock.dt, 1.0f, 1e-3);
}

TEST_F(FrameClockTest, MillisecondFallbackUsesFiftyUnitsPerSecond) {
    gCounterWorks = false;
    // Sets the previous time to now, so the first fallback step is 0.1 s and not the whole timer
    // value. Each frame is then 0.1 * 50 = 5 units, and 16 frames replace the whole history.
    clock.lastTickSeconds = gTicks * 0.001f;
    for (int i = 0; i < 16; ++i) Frame(0.1);
    EXPECT_NEAR(clock.dt, 5.0f, 1e-2);
}

TEST_F(FrameClockTest, FpsCountsFramesPerSecondAndMinFpsIgnoresTenAndBelow) {
    Frame(0.01);
    EXPECT_EQ(clock.fps, 1);  // the first window closes at once
    EXPECT_EQ(clock.minFps, 10000);  // 1 is not above 10
    EXPECT_EQ(clock.maxFps, 1);
    for (int i = 0; i < 34; ++i) Frame(0.03);  // the window closes on the 34th frame
    EXPECT_EQ(clock.fps, 34);
    EXPECT_EQ(clock.minFps, 34);
    // Eleven frames make 990 ms and the twelfth passes one second, which closes the window at 12.
    for (int i = 0; i < 12; ++i) Frame(0.09);
    EXPECT_EQ(clock.fps, 12);
    EXPECT_EQ(clock.minFps, 12);
    for (int i = 0; i < 3; ++i) Frame(0.4);
    EXPECT_EQ(clock.fps, 3);
    // A rate of 3 is not above 10, so the minimum keeps its 12.
    EXPECT_EQ(clock.minFps, 12);
    EXPECT_EQ(clock.maxFps, 34);
}

TEST_F(FrameClockTest, NoFpsExtremesBeforeTheFadeTimerRuns) {
    Frame(0.01, 0);
    for (int i = 0; i < 34; ++i) Frame(0.03, 0);
    // The rate is still measured while the fade timer is 0; only the extremes keep their starting
    // values.
    EXPECT_GT(clock.fps, 10);
    EXPECT_EQ(clock.minFps, 10000);
    EXPECT_EQ(clock.maxFps, 0);
}

}  // namespace
