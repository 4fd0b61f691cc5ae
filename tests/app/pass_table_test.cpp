#include <gtest/gtest.h>

#include "app/app.h"
#include "platform/platform.h"
#include "scene/scene.h"

namespace {

// The load sequence wires the frame in one place; an entry left empty would silently drop a
// pass from every frame.
TEST(PassTable, EveryEntryIsFilledByTheLoadSequence) {
    gFramePasses = FramePasses{};
    ConnectWorld();
    EXPECT_TRUE(gFramePasses.resetVisibility);
    EXPECT_TRUE(gFramePasses.drawSceneFrame);
    EXPECT_TRUE(gFramePasses.drawOpaquePass);
    EXPECT_TRUE(gFramePasses.updateParticles);
    EXPECT_TRUE(gFramePasses.drawParticles);
    EXPECT_TRUE(gFramePasses.drawGlassPass);
    EXPECT_TRUE(gFramePasses.drawOverlay);
    EXPECT_TRUE(gWorldHooks.uploadSceneVertices);
    static_assert(sizeof(FramePasses) == 7 * sizeof(void (*)()), "a new pass needs its check here");
}

}  // namespace
