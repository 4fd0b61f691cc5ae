// The scene's part of the frame: fog, camera, key tracks and visibility, and the object-list
// pass shared by the opaque and the glass list.
#include <GL/glew.h>

#include <algorithm>

#include "platform/platform.h"
#include "render/render.h"

namespace {

// What distinguishes the two uses of the object-list pass.
struct ObjectListPass {
    std::vector<SceneObject*> Scene::*list;
    float alphaReference;
};
constexpr ObjectListPass kOpaquePass{&Scene::opaqueVisible, 0.001f};
constexpr ObjectListPass kGlassPass{&Scene::glassVisible, 0.00001f};

// A draw written elsewhere (models, the animated fire) may set GL state without the record.
// The scene arrays are left as they are: meshes come before models in every list.
void CallDrawHook(void (*hook)(SceneObject&), SceneObject& object) {
    if (!hook) return;
    ReleaseSecondUnit();
    hook(object);
    InvalidateGlState();
}

void DrawObject(SceneObject& object) {
    if (object.hasLightmap) GlSetEnabled(GlCap::Lighting, false);
    else EnableObjectLights(object);
    if (object.isModelInstance) {
        CallDrawHook(gWorldHooks.drawPlacedModel, object);
    } else if (object.isAnimatedModel) {
        CallDrawHook(gWorldHooks.drawAnimatedModel, object);
    } else {
        for (const SurfaceBatch& batch : object.batches) DrawSurfaceBatch(batch, false);
    }
    if (!object.hasLightmap) DisableObjectLights(object);
}

// Leaves the client arrays off, no array buffer bound and the alpha test on (GREATER with the
// pass's reference); lighting, blending and the depth function as the last object left them.
void DrawObjectList(Scene& scene, const ObjectListPass& pass) {
    const Camera* camera = CurrentCamera(scene);
    if (!camera) return;
    BindSceneVertices(scene);
    glColor4f(1, 1, 1, 1);
    GlSetEnabled(GlCap::Blend, true);
    GlDepthMask(true);
    GlSetEnabled(GlCap::AlphaTest, true);
    GlAlphaFunc(GL_GREATER, pass.alphaReference);
    GlBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    ApplyCamera(*camera);
    GlSetEnabled(GlCap::AlphaTest, true);
    for (SceneObject* object : scene.*pass.list) DrawObject(*object);
    UnbindSceneVertices(scene);
}

constexpr float kFogStart = 2720, kFogEnd = 12600;

// Linear fog leaves every fragment nearer than its start untouched, so while all of the
// room's meshes lie nearer than that the fog is switched off: the same picture for less work.
bool FogCanShow(const Scene& scene, Vector3 eye) {
    for (const auto& object : scene.objects) {
        if (object->batches.empty()) continue;
        const Vector3 lo = object->boundsMin, hi = object->boundsMax;
        const Vector3 far{std::max(eye.x - lo.x, hi.x - eye.x), std::max(eye.y - lo.y, hi.y - eye.y),
                          std::max(eye.z - lo.z, hi.z - eye.z)};
        if (Length(far) >= kFogStart) return true;
    }
    return false;
}

}  // namespace

void DrawOpaquePass(Scene& scene) { DrawObjectList(scene, kOpaquePass); }
void DrawGlassPass(Scene& scene) { DrawObjectList(scene, kGlassPass); }

void DrawSceneFrame(Scene& scene, float dt) {
    static constexpr GLfloat kFogColour[4] = {0.8f, 0.8f, 0.8f, 1.0f};
    glFogi(GL_FOG_MODE, GL_LINEAR);
    glFogfv(GL_FOG_COLOR, kFogColour);
    glFogf(GL_FOG_DENSITY, 0.00001f);
    glFogf(GL_FOG_START, kFogStart);
    glFogf(GL_FOG_END, kFogEnd);
    GlSetEnabled(GlCap::CullFace, true);

    if (Camera* camera = CurrentCamera(scene)) {
        UpdateCamera(*camera, dt);
        if (camera->finished) NextCamera(scene, dt);
    }
    Camera* camera = CurrentCamera(scene);
    GlSetEnabled(GlCap::Fog, !camera || FogCanShow(scene, camera->position));
    if (camera) ApplyCamera(*camera);

    GlSetEnabled(GlCap::Blend, true);
    GlSetEnabled(GlCap::AlphaTest, true);
    GlBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glColor4f(1, 1, 1, 1);
    for (const auto& object : scene.objects) {
        if (object->hasKeyTrack) UpdateTrack(*object, dt);
    }
    ComputeVisibility(scene);
    GlSetEnabled(GlCap::Texture2D, true);
    GlBindTexture(0);
}

void MakeCameraCurrent(Scene& scene, int32_t index) {
    if (index < 0 || size_t(index) >= scene.cameras.size()) return;
    scene.currentCamera = index;
    std::erase(scene.camerasLeft, index);
    Camera& camera = scene.cameras[size_t(index)];
    camera.finished = false;
    gCameraPathPhase = 0;
    ResetCameraPath(camera);
}
