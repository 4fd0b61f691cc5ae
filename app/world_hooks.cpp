// Where the 3D world is wired together: every hook of the scene and every pass of the frame
// that the world provides is filled here, once, by the load sequence.
#include "app/app.h"
#include "effects/effects.h"
#include "platform/platform.h"
#include "scene/scene.h"

void ConnectWorld() {
    gWorldHooks = WorldHooks{};
    gFramePasses.resetVisibility = [] { ResetVisibility(gScene); };
    gWorldHooks.spawnEmitters = [](std::string_view definition, Vector3 position, Quaternion orientation) {
        SpawnEmitters(gParticleManager, definition, position, orientation);
    };
    gFramePasses.updateParticles = [](float dt) { UpdateParticles(gParticleManager, dt); };
    gFramePasses.drawParticles = [] { DrawParticles(gParticleManager); };
}
