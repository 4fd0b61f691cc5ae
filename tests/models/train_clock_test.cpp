/*
 * Checks the two models that move by themselves: a train whose cars and steam turn with a global
 * running parameter, and a clock whose hands follow the local time. AnimatePlacedModel chooses by
 * the instance's exact name and sets node angles; UpdateModelInstance then turns the angles into
 * world transforms, so it comes second. The fixture resets the parameter around each test and
 * feeds the time from a global variable.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "models/models.h"
#include "os/os.h"
#include "tests/models/model_files.h"

namespace {

using fixtures::ParsedModel;

// Read by the fixture's time source at each call, so a test may set it at any point. The fixture
// does not reset it, and a test that depends on the time sets its own.
os::SystemTime gNow;
// Where the cars and the steam stand as at 0 again.
const float kTrainPeriod = float(3.14159265358979 / 0.005233333541287317);

class TrainAndClockTest : public ::testing::Test {
protected:
    void SetUp() override {
        gTrainParameter = 0;
        BuildModelInstance(railroad, ParsedModel("railroad"));
        // A position away from the origin makes a forgotten or doubled offset show in the steam.
        railroad.position = {10, 20, 30};
        os::SetLocalTimeSource([] { return gNow; });
    }
    void TearDown() override {
        gTrainParameter = 0;
        os::SetLocalTimeSource(nullptr);
    }
    Vector3 Steam() { return FindNode(railroad, "wagon01")->attachments[0].currentPosition; }
    // Relative to the pivot of wagon01, not to the model's origin.
    Vector3 SteamOffset() { return FindNode(railroad, "wagon01")->attachments[0].keyPosition0; }

    ModelInstance railroad;
};

void ExpectNear(Vector3 got, Vector3 want, float tolerance) {
    EXPECT_NEAR(got.x, want.x, tolerance);
    EXPECT_NEAR(got.y, want.y, tolerance);
    EXPECT_NEAR(got.z, want.z, tolerance);
}

TEST_F(TrainAndClockTest, AtTheStartTheTrainStandsAsModelledWithSteamAboveTheChimney) {
    // The angles use the parameter as it stood before the call, so they are still 0; only then
    // does it advance by 0.8 for each unit of dt, here 2 * 0.8 = 1.6.
    AnimatePlacedModel("instance railroad", railroad, 2);
    for (const char* car : {"loco", "wagon01", "wagon02"}) EXPECT_EQ(FindNode(railroad, car)->angleZ, 0.0f) << car;
    EXPECT_EQ(Steam(), (railroad.position + SteamOffset() + Vector3{0, 0, 7}));
    EXPECT_FLOAT_EQ(gTrainParameter, 1.6f);
    // The update that follows leaves the steam where the train put it.
    const Vector3 placed = Steam();
    UpdateModelInstance(railroad, 2);
    EXPECT_EQ(Steam(), placed);
}

TEST_F(TrainAndClockTest, CarsAndSteamTurnTogetherRoundTheCentre) {
    // One unit of the parameter is 0.6 degrees, so 150 gives 90.
    gTrainParameter = 150;  // 90 degrees
    AnimatePlacedModel("instance railroad", railroad, 1);
    for (const char* car : {"loco", "wagon01", "wagon02"}) EXPECT_FLOAT_EQ(FindNode(railroad, car)->angleZ, 90) << car;
    // The teddy hangs from wagon01 and is carried round by it; its own angle must stay 0 or it
    // would turn twice.
    EXPECT_EQ(FindNode(railroad, "teddy")->angleZ, 0.0f);
    // A quarter turn (short by what 3.14 for pi loses) takes (x, y) to (-y, x).
    const Vector3 e = SteamOffset();
    ExpectNear(Steam(), railroad.position + Vector3{-e.y, e.x, e.z + 7}, 0.1f);
    // The drawn loco turns the same way: its rotation is the Z turn of the same angle.
    UpdateModelInstance(railroad, 1);
    const Quaternion q = FindNode(railroad, "loco")->worldRotation;
    const Vector3 turned = Rotate(q, {e.x, e.y, 0});
    EXPECT_NEAR(turned.x, -e.y, 0.1f);
    EXPECT_NEAR(turned.y, e.x, 0.1f);
}

TEST_F(TrainAndClockTest, TheTrainStillMovesAfterDaysOfRunning) {
    // A hundred hours at 55 frames a second.
    float p = 0;
    // Without wrapping, these 19.8 million steps would take the float far into the millions, where
    // neighbouring values lie half a unit or more apart and a step of 0.8 can no longer be held.
    for (long frame = 0; frame < 100L * 3600 * 55; ++frame) p = AdvanceTrainParameter(p, 1);
    const float next = AdvanceTrainParameter(p, 1);
    // The last step may cross the wrap and come out as 0.8 less a whole period; remainder folds
    // that back to 0.8.
    EXPECT_NEAR(std::remainder(next - p, kTrainPeriod), 0.8f, 1e-3f);

    // Wrapping shows the same picture as the parameter it replaced.
    gTrainParameter = 0.4f;
    // A dt of 0 leaves the parameter where the test put it.
    AnimatePlacedModel("instance railroad", railroad, 0);
    const Vector3 wrapped = Steam();
    gTrainParameter = 0.4f + kTrainPeriod;
    AnimatePlacedModel("instance railroad", railroad, 0);
    ExpectNear(Steam(), wrapped, 1e-2f);
}

TEST_F(TrainAndClockTest, OnlyTheExactNamesAnimate) {
    // At this time every hand would stand away from zero, so a name that matched by mistake would
    // show.
    gNow = {.hour = 3, .minute = 15, .second = 45};
    ModelInstance clock;
    BuildModelInstance(clock, ParsedModel("Clock"));
    const Vector3 steam = Steam();
    for (const char* name : {"instance railroad ", "instance Railroad", "instance railroad2", "railroad",
                             "instance clock", "instance Clock2", "instance candle"}) {
        AnimatePlacedModel(name, railroad, 1);
        AnimatePlacedModel(name, clock, 1);
    }
    EXPECT_EQ(gTrainParameter, 0.0f);
    for (const ModelNode& node : clock.nodes) EXPECT_EQ(node.angleY, 0.0f) << node.name;
    EXPECT_EQ(Steam(), steam);

    // A railroad model without the cars' nodes draws as it stands.
    ModelInstance candle;
    // The name matches here but the cars are missing, and then even the parameter stays put.
    BuildModelInstance(candle, ParsedModel("candle"));
    AnimatePlacedModel("instance railroad", candle, 1);
    EXPECT_EQ(gTrainParameter, 0.0f);
}

TEST_F(TrainAndClockTest, ClockHandsFollowTheTimeOfDay) {
    struct Case {
        uint16_t h, m, s;
        float minute, hour, second;
    };
    // Minutes and seconds turn 6 degrees each, hours 30 plus half a degree for each minute, all
    // negative. At 10:10:30 the hour hand is at -(300 + 5) = -305. Seconds move neither of the
    // other hands.
    const Case cases[] = {
        {0, 0, 0, 0, 0, 0},
        {12, 0, 0, 0, -360, 0},     // the same picture as midnight
        {13, 30, 0, -180, -45, 0},
        {10, 10, 30, -60, -305, -180},
        {23, 59, 59, -354, -359.5f, -354},
        {12, 59, 0, -354, -389.5f, 0},  // noon's hour is not folded back
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.h) + ":" + std::to_string(c.m) + ":" + std::to_string(c.s));
        const ClockHands hands = ClockHandAngles({.hour = c.h, .minute = c.m, .second = c.s});
        EXPECT_FLOAT_EQ(hands.minute, c.minute);
        EXPECT_FLOAT_EQ(hands.hour, c.hour);
        EXPECT_FLOAT_EQ(hands.second, c.second);
    }

    // 15 seconds give -90 for the third hand, and 13 counts as 1, so the hour hand is at -(30 +
    // 15).
    gNow = {.hour = 13, .minute = 30, .second = 15};
    ModelInstance clock;
    BuildModelInstance(clock, ParsedModel("Clock"));
    AnimatePlacedModel("instance Clock", clock, 1);
    EXPECT_FLOAT_EQ(FindNode(clock, "Arrow01")->angleY, -180);
    EXPECT_FLOAT_EQ(FindNode(clock, "Arrow02")->angleY, -45);
    EXPECT_FLOAT_EQ(FindNode(clock, "Arrow03")->angleY, -90);
    EXPECT_EQ(FindNode(clock, "Hull")->angleY, 0.0f);
}

}  // namespace
