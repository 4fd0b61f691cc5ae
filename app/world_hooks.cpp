// Where the saver is wired together: every hook of the scene and every step of the frame's
// table is filled here and nowhere else, by the load sequence (tests/app checks each entry).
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
    // The scene's calls up, made while it loads and inside the object-list pass.
    gWorldHooks = WorldHooks{};
    gWorldHooks.buildModelInstance = BuildPlacedModelInstance;
    gWorldHooks.buildAnimatedModel = BuildAnimatedModel;
    gWorldHooks.uploadSceneVertices = UploadSceneVertices;
    gWorldHooks.spawnEmitters = [](std::string_view definition, Vector3 position, Quaternion orientation) {
        SpawnEmitters(gParticleManager, definition, position, orientation);
    };
    gWorldHooks.drawPlacedModel = DrawPlacedModel;
    gWorldHooks.drawAnimatedModel = DrawSceneAnimatedModel;

    // The world's steps of the frame, in RenderFrame's order.
    gFramePasses = FramePasses{};
    gFramePasses.drawSnapshotWorld = [] { DrawStillOpaquePass(gScene); };
    gFramePasses.advanceScene = [](float dt) { AdvanceScene(gScene, dt); };
    gFramePasses.computeVisibility = [] {
        ResetVisibility(gScene);
        ComputeVisibility(gScene);
    };
    gFramePasses.drawOpaquePass = [] { DrawOpaquePass(gScene); };
    gFramePasses.issueQueries = [] { IssueOcclusionQueries(gScene); };
    gFramePasses.updateParticles = [](float dt) { UpdateParticles(gParticleManager, dt); };
    gFramePasses.drawParticles = [] { DrawParticles(gParticleManager); };
    gFramePasses.drawGlassPass = [] { DrawGlassPass(gScene); };
    gFramePasses.drawOverlay = DrawOverlay;
}
