#include <gtest/gtest.h>

#include <vector>

#include "overlay/overlay.h"
#include "platform/platform.h"
#include "tests/support/gl_context.h"

namespace {

struct Rect {
    float left, right, bottom, top;
};
Rect Bounds(const ScreenQuad& q) { return {q.x - q.w, q.x + q.w, q.y - q.h, q.y + q.h}; }

std::vector<ScreenQuad> DrawLoadingAt(int width, int height) {
    std::vector<ScreenQuad> quads;
    SetScreenQuadRecorder([&](const ScreenQuad& q) { quads.push_back(q); });
    gRenderer.width = width;
    gRenderer.height = height;
    DrawLoadingScreen();
    SetScreenQuadRecorder({});
    return quads;
}

TEST(LoadingScreen, CornersCoverTwoHundredFiftySixByOneHundredTwentyEightPixels) {
    ASSERT_TRUE(testsupport::EnsureGlContext());
    std::vector<ScreenQuad> quads = DrawLoadingAt(1024, 768);
    ASSERT_EQ(quads.size(), 5u);
    // The background is upside down: a negative half-height over the whole screen.
    EXPECT_FLOAT_EQ(quads[0].w, 1);
    EXPECT_FLOAT_EQ(quads[0].h, -1);
    Rect lowerRight = Bounds(quads[3]);
    EXPECT_FLOAT_EQ(lowerRight.left, 0.5f);
    EXPECT_FLOAT_EQ(lowerRight.right, 1);
    EXPECT_FLOAT_EQ(lowerRight.bottom, -1);
    EXPECT_NEAR(lowerRight.top, -0.6667f, 1e-4);
    Rect upperLeft = Bounds(quads[2]);
    EXPECT_FLOAT_EQ(upperLeft.left, -1);
    EXPECT_FLOAT_EQ(upperLeft.top, 1);

    quads = DrawLoadingAt(640, 480);
    ASSERT_EQ(quads.size(), 5u);
    for (int i = 1; i < 5; ++i) EXPECT_FLOAT_EQ(Bounds(quads[size_t(i)]).right - Bounds(quads[size_t(i)]).left, 0.8f);
    // A fifth of the width stays between the left and right pictures.
    EXPECT_FLOAT_EQ(Bounds(quads[3]).left - Bounds(quads[1]).right, 0.4f);
    // Every picture is a real texture from the resources.
    for (const ScreenQuad& q : quads) EXPECT_NE(q.texture, 0u);
}

}  // namespace
