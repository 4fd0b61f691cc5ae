#include <SDL.h>
#include <gtest/gtest.h>

#include "app/app.h"
#include "platform/platform.h"
#include "settings/settings.h"
#include "tests/support/own_display.h"
#include "tests/support/x_input.h"

namespace {

using namespace testsupport;

// The mouse-movement rule compares the pointer before and after a move of ours.
const testing::Environment* const kOwnDisplay = testing::AddGlobalTestEnvironment(new OwnDisplay);

// The real saver window; input arrives through the X server.
class ExitRules : public testing::Test {
protected:
    static void SetUpTestSuite() {
        gRenderer.bitsPerPixel = 32;
        gRenderer.window = CreateSaverWindow("Tindervale", 1024, 768);
        ASSERT_NE(gRenderer.window, nullptr);
        gRenderer.windowId = SDL_GetWindowID(gRenderer.window);
        MovePointer(512, 384);
    }
    static void TearDownTestSuite() { DestroySaverWindow(gRenderer); }

    void SetUp() override {
        Drain();
        os::gRunMode = os::RunMode::Saver;
        gSettings.exitOnMouseMove = 0;
    }

    // Runs the message part of the main loop until the queue is empty.
    static void Drain() {
        os::Message msg;
        while (os::PollMessage(&msg)) {
            if (msg.message != os::msg::Quit) os::DeliverMessage(msg);
        }
    }
    static bool Quit() { return os::gRunMode == os::RunMode::Quit; }
};

TEST_F(ExitRules, KeysOtherThanSpaceAndAltEndTheSaver) {
    const std::pair<unsigned long, bool> keys[] = {
        {kKeySpace, false}, {kKeyAltL, false}, {kKeyA, true}, {kKeyLeft, true}, {kKeyEscape, true}};
    for (auto [key, ends] : keys) {
        os::gRunMode = os::RunMode::Saver;
        PressKey(key);
        Drain();
        EXPECT_EQ(Quit(), ends) << "keysym " << key;
    }
}

TEST_F(ExitRules, AltF4AndTheWindowManagersCloseEndTheSaver) {
    PressChord(kKeyAltL, kKeyF4);
    Drain();
    EXPECT_TRUE(Quit());

    os::gRunMode = os::RunMode::Saver;
    RequestClose(gRenderer.window);
    Drain();
    EXPECT_TRUE(Quit());
}

TEST_F(ExitRules, LeftButtonEndsTheSaver) {
    CheckInput();
    EXPECT_FALSE(Quit());
    SetLeftButton(true);
    CheckInput();
    SetLeftButton(false);
    EXPECT_TRUE(Quit());

    // A tap: pressed and released before the next poll, seen only in the queue.
    Drain();
    os::gRunMode = os::RunMode::Saver;
    SetLeftButton(true);
    SetLeftButton(false);
    CheckInput();
    EXPECT_FALSE(Quit());
    Drain();
    EXPECT_TRUE(Quit());

    // The other buttons do nothing.
    os::gRunMode = os::RunMode::Saver;
    SetButton(3, true);
    SetButton(3, false);
    Drain();
    CheckInput();
    EXPECT_FALSE(Quit());
}

TEST_F(ExitRules, MouseMovementCountsOnlyWhenEnabledAndAboveThirtyPixels) {
    auto frameAfterMove = [](int dx, int dy) {
        gRenderer.cursorPrevious = os::PointerPosition();
        MovePointer(gRenderer.cursorPrevious.x + dx, gRenderer.cursorPrevious.y + dy);
        RunFrameTiming(gRenderer);
        gRenderer.quadQueue.clear();
    };
    MovePointer(400, 300);
    frameAfterMove(200, 0);
    EXPECT_FALSE(Quit());  // off by default

    gSettings.exitOnMouseMove = 1;
    for (int i = 0; i < 5; ++i) frameAfterMove(30, -30);  // a slow drift: 30 a frame is allowed
    EXPECT_FALSE(Quit());
    frameAfterMove(0, 31);
    EXPECT_TRUE(Quit());
    os::gRunMode = os::RunMode::Saver;
    frameAfterMove(-31, 0);
    EXPECT_TRUE(Quit());
}

}  // namespace
