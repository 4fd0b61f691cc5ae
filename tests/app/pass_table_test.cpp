/*
 * Empties two global tables of function pointers, runs ConnectWorld and checks what it stored.
 * Most entries need only be non-null, but buildModelInstance and drawPlacedModel must point at the
 * two named functions.
 */
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "app/app.h"
#include "models/models.h"
#include "platform/platform.h"
#include "scene/scene.h"

namespace {

// The load sequence wires the world in one place; an entry left empty would silently drop a
// step from every frame or a kind of object from the room.
TEST(PassTable, EveryEntryIsFilledByTheLoadSequence) {
    // Emptied first, so that a pointer left by earlier code in this process cannot pass for one
    // ConnectWorld stored.
    gFramePasses = FramePasses{};
    gWorldHooks = WorldHooks{};
    ConnectWorld();
    const std::vector<std::pair<std::string, bool>> entries = {
        {"drawSnapshotWorld", gFramePasses.drawSnapshotWorld != nullptr},
        {"advanceScene", gFramePasses.advanceScene != nullptr},
        {"computeVisibility", gFramePasses.computeVisibility != nullptr},
        {"drawOpaquePass", gFramePasses.drawOpaquePass != nullptr},
        {"issueQueries", gFramePasses.issueQueries != nullptr},
        {"updateParticles", gFramePasses.updateParticles != nullptr},
        {"drawParticles", gFramePasses.drawParticles != nullptr},
        {"drawGlassPass", gFramePasses.drawGlassPass != nullptr},
        {"drawOverlay", gFramePasses.drawOverlay != nullptr},
        {"buildModelInstance", gWorldHooks.buildModelInstance == &BuildPlacedModelInstance},
        {"buildAnimatedModel", gWorldHooks.buildAnimatedModel != nullptr},
        {"uploadSceneVertices", gWorldHooks.uploadSceneVertices != nullptr},
        {"spawnEmitters", gWorldHooks.spawnEmitters != nullptr},
        {"drawPlacedModel", gWorldHooks.drawPlacedModel == &DrawPlacedModel},
        {"drawAnimatedModel", gWorldHooks.drawAnimatedModel != nullptr},
    };
    for (const auto& [name, filled] : entries) EXPECT_TRUE(filled) << name;
    // Nine passes and six hooks make 15 pointers; a sixteenth stops the build until it is listed
    // above and counted here.
    static_assert(sizeof(FramePasses) + sizeof(WorldHooks) == 15 * sizeof(void (*)()),
                  "a new entry needs its line here");
    // EXPECT_TRUE does not return on failure, so the hooks are emptied even after a missing entry.
    gWorldHooks = WorldHooks{};
}

}  // namespace
