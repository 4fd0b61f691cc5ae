// Where the saver is wired together: every hook of the scene and every entry of the frame's
// pass table is filled here, once, by the load sequence.
#include "app/app.h"
#include "effects/effects.h"
#include "models/models.h"
#include "overlay/overlay.h"
#include "platform/platform.h"
#include "render/render.h"
#include "scene/scene.h"

namespace {

AnimatedModelPtr BuildAnimatedModel(std::string_view name, const Matrix4& orientation) {
    // The lambda becomes the pointer's deleter, so whoever ends up holding the model frees it with
    // the matching delete.
    AnimatedModelPtr model(new AnimatedModel, {[](AnimatedModel* m) { delete m; }});
    LoadAnimatedModel(*model, name, orientation);
    StartAnimatedModel(*model);
    return model;
}

void DrawSceneAnimatedModel(SceneObject& object) {
    // An object without an animated model draws nothing. The time step is read from the renderer's
    // clock at each draw.
    if (object.animatedModel) DrawAnimatedModel(*object.animatedModel, object.position, gRenderer.clock.dt);
}

}  // namespace

void ConnectWorld() {
    // The table is cleared before ConnectModels runs, so a hook set in there is not wiped, and no
    // entry from an earlier call is left over.
    gWorldHooks = WorldHooks{};
    ConnectModels();
    gWorldHooks.uploadSceneVertices = UploadSceneVertices;
    gWorldHooks.buildAnimatedModel = BuildAnimatedModel;
    gWorldHooks.drawAnimatedModel = DrawSceneAnimatedModel;
    // The hook's signature has no particle manager, so the lambda supplies the global one.
    gWorldHooks.spawnEmitters = [](std::string_view definition, Vector3 position, Quaternion orientation) {
        SpawnEmitters(gParticleManager, definition, position, orientation);
    };

    gFramePasses = FramePasses{};
    gFramePasses.resetVisibility = [] { ResetVisibility(gScene); };
    // The clock is read when the pass runs, not when it is connected; updateParticles instead gets
    // its step from the caller.
    gFramePasses.drawSceneFrame = [] { DrawSceneFrame(gScene, gRenderer.clock.dt); };
    gFramePasses.drawOpaquePass = [] { DrawOpaquePass(gScene); };
    gFramePasses.updateParticles = [](float dt) { UpdateParticles(gParticleManager, dt); };
    gFramePasses.drawParticles = [] { DrawParticles(gParticleManager); };
    gFramePasses.drawGlassPass = [] { DrawGlassPass(gScene); };
    gFramePasses.drawOverlay = DrawOverlay;
}
