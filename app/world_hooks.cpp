// Where the saver is wired together: every hook of the scene and every entry of the frame's
// pass table is filled here, once, by the load sequence.
#include "app/app.h"
#include "overlay/overlay.h"
#include "platform/platform.h"
#include "render/render.h"
#include "scene/scene.h"

namespace {

// The particle system has not landed: nothing to update or draw yet.
void UpdateNoParticles(float) {}
void DrawNoParticles() {}

AnimatedModelPtr BuildAnimatedModel(std::string_view name, const Matrix4& orientation) {
    AnimatedModelPtr model(new AnimatedModel, {[](AnimatedModel* m) { delete m; }});
    LoadAnimatedModel(*model, name, orientation);
    StartAnimatedModel(*model);
    return model;
}

void DrawSceneAnimatedModel(SceneObject& object) {
    if (object.animatedModel) DrawAnimatedModel(*object.animatedModel, object.position, gRenderer.clock.dt);
}

}  // namespace

void ConnectWorld() {
    gWorldHooks = WorldHooks{};
    gWorldHooks.uploadSceneVertices = UploadSceneVertices;
    gWorldHooks.buildAnimatedModel = BuildAnimatedModel;
    gWorldHooks.drawAnimatedModel = DrawSceneAnimatedModel;

    gFramePasses = FramePasses{};
    gFramePasses.resetVisibility = [] { ResetVisibility(gScene); };
    gFramePasses.drawSceneFrame = [] { DrawSceneFrame(gScene, gRenderer.clock.dt); };
    gFramePasses.drawOpaquePass = [] { DrawOpaquePass(gScene); };
    gFramePasses.updateParticles = UpdateNoParticles;
    gFramePasses.drawParticles = DrawNoParticles;
    gFramePasses.drawGlassPass = [] { DrawGlassPass(gScene); };
    gFramePasses.drawOverlay = DrawOverlay;
}
