// The scene's steps of the frame: fog, camera and key tracks, and the object-list pass shared
// by the opaque and the glass list.
#include <GL/glew.h>

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

#include "platform/platform.h"
#include "render/render.h"

namespace {

// What distinguishes the two uses of the object-list pass. Glass blends, so its order stays.
// The frame's own opaque pass lets the models it draws count their samples for the next
// frame's visibility; the snapshot's and the warm-up's draw the world without touching it.
struct ObjectListPass {
    std::vector<SceneObject*> Scene::*list;
    float alphaReference;
    bool orderForDepth;
    bool modelsCountSamples;
};
constexpr ObjectListPass kOpaquePass{&Scene::opaqueVisible, 0.001f, true, true};
constexpr ObjectListPass kStillOpaquePass{&Scene::opaqueVisible, 0.001f, true, false};
constexpr ObjectListPass kGlassPass{&Scene::glassVisible, 0.00001f, false, false};

// A visible model's box passes samples over the model's own pixels as well as round them, and
// the boxes were a quarter of all the fragments of a frame; the model's draw answers the same
// question for what it covers (a sample of it shows), so it is counted in the model's query.
bool CountsOwnSamples(const Scene& scene, const SceneObject& object, const ObjectListPass& pass) {
    return pass.modelsCountSamples && scene.occlusionQueriesOn && object.isModelInstance && object.occlusionQuery &&
           !object.boxNext;
}

// A draw written elsewhere (models, the animated fire) may set GL state without the record,
// and leaves the second unit's coordinates off: a mesh after it binds the scene arrays again.
// It colours its texels (lit, or by its vertices), so it gets the texture environment
// modulating, which a mesh before it may have left replacing.
void CallDrawHook(void (*hook)(SceneObject&), SceneObject& object) {
    if (!hook) return;
    ReleaseSecondUnit();
    GlTexEnvMode(GL_MODULATE);
    hook(object);
    InvalidateGlState();
}

// Whether an object's pixels are the same wherever it comes in the opaque list: blending
// nothing and testing depth LESS, it covers what lies behind it and is covered by what lies in
// front, in any order. Static models draw unblended; a mesh qualifies when every batch shows
// only opaque texels (its extra passes touch only its own pixels).
bool OrderFree(const SceneObject& object) {
    if (object.isModelInstance) return true;
    if (object.isAnimatedModel || object.batches.empty()) return false;
    for (const SurfaceBatch& batch : object.batches) {
        if (batch.additive) return false;
        const uint32_t texture = batch.hasEnvironmentMap ? batch.environmentTexture : batch.diffuseTexture;
        if (!GlTextureIsOpaque(texture)) return false;
        if (batch.hasLightmap && !GlTextureIsOpaque(batch.lightmapTexture)) return false;
    }
    return true;
}

// How far the object's box reaches from the eye: small near things come first, and what
// surrounds the camera (the room's shell) or lies far behind (the view outside) last.
float FarthestReach(const SceneObject& object, Vector3 eye) {
    Vector3 lo = object.boundsMin, hi = object.boundsMax;
    if (object.batches.empty()) {
        const Vector3 half{object.size.x / 2, object.size.y / 2, object.size.z / 2};
        lo = object.position - half;
        hi = object.position + half;
    }
    const Vector3 far{std::max(eye.x - lo.x, hi.x - eye.x), std::max(eye.y - lo.y, hi.y - eye.y),
                      std::max(eye.z - lo.z, hi.z - eye.z)};
    return Length(far);
}

// The order-free objects first, the nearest reach first, so that the depth test turns away
// hidden pixels before they are shaded; the rest after them in the order they came.
void OrderForDepth(std::vector<SceneObject*>& list, Vector3 eye) {
    thread_local std::vector<std::pair<float, SceneObject*>> keyed;
    keyed.clear();
    for (SceneObject* object : list) {
        keyed.emplace_back(OrderFree(*object) ? FarthestReach(*object, eye) : INFINITY, object);
    }
    std::stable_sort(keyed.begin(), keyed.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    for (size_t i = 0; i < list.size(); ++i) list[i] = keyed[i].second;
}

// A software rasterizer bins what it is given and starts shading only when the work is
// flushed: flushed once at the swap, its threads would wait while this thread issues the
// whole pass. Handed over in parts, the first objects are shaded while the rest are issued.
// Each part has a cost of its own (at half scale a flush every four objects took a fifth
// more processor time a frame), so the first part is small, to set the threads going, and
// the later ones grow: two objects, then six, twelve, twenty-four. Frames short enough
// without them go in one part (the renderer's drawInParts).
size_t NextFlushAfter(size_t objects) { return 2 * objects + 4; }
constexpr size_t kFirstFlushAfter = 2;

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

// Leaves the client arrays off, no array buffer bound, the alpha test on (GREATER with the
// pass's reference) and the texture environment modulating; lighting, blending and the depth
// function as the last object left them.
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
    std::vector<SceneObject*>& list = scene.*pass.list;
    if (pass.orderForDepth) OrderForDepth(list, camera->position);
    bool arraysBound = true;
    size_t drawn = 0, flushAfter = kFirstFlushAfter;
    for (SceneObject* object : list) {
        if (drawn++ == flushAfter) {
            if (gRenderer.drawInParts.on) glFlush();
            flushAfter = NextFlushAfter(flushAfter);
        }
        const bool hooked = object->isModelInstance || object->isAnimatedModel;
        if (!hooked && !arraysBound) BindSceneVertices(scene);
        arraysBound = !hooked;
        const bool counts = CountsOwnSamples(scene, *object, pass);
        if (counts) glBeginQueryARB(GL_SAMPLES_PASSED_ARB, object->occlusionQuery);
        DrawObject(*object);
        if (counts) {
            glEndQueryARB(GL_SAMPLES_PASSED_ARB);
            object->queryIssued = 1;
            object->countedByDraw = 1;
        }
    }
    UnbindSceneVertices(scene);
    GlSetEnabled(GlCap::AlphaTest, true);
    GlTexEnvMode(GL_MODULATE);  // what the meshes may have left replacing
}

// While one lives, what the object-list pass draws leaves the world as it found it: no
// emitter spawns and no animation steps (the models read dt from the frame clock).
struct WorldStandsStill {
    decltype(WorldHooks::spawnEmitters) spawn = gWorldHooks.spawnEmitters;
    float dt = gRenderer.clock.dt;
    WorldStandsStill() {
        gWorldHooks.spawnEmitters = nullptr;
        gRenderer.clock.dt = 0;
    }
    ~WorldStandsStill() {
        gWorldHooks.spawnEmitters = spawn;
        gRenderer.clock.dt = dt;
    }
    WorldStandsStill(const WorldStandsStill&) = delete;
    WorldStandsStill& operator=(const WorldStandsStill&) = delete;
};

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

void AdvanceScene(Scene& scene, float dt) {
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
}

void DrawStillOpaquePass(Scene& scene) {
    const WorldStandsStill still;
    DrawObjectList(scene, kStillOpaquePass);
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

void WarmUpScenePasses(Scene& scene) {
    const int32_t current = scene.currentCamera;
    const WorldStandsStill still;
    scene.opaqueVisible.clear();
    scene.glassVisible.clear();
    for (const auto& object : scene.objects) {
        object->visible = 1;
        (object->glass ? scene.glassVisible : scene.opaqueVisible).push_back(object.get());
    }
    // The rasterizer builds its code when a draw is issued, whatever it covers: a few pixels
    // will do. Fog is part of the state, so each setting the camera starts would show.
    glViewport(0, 0, 16, 16);
    bool fogDone[2] = {false, false};
    for (size_t k = 0; k < scene.cameras.size(); ++k) {
        const bool fog = FogCanShow(scene, scene.cameras[k].position);
        if (fogDone[fog]) continue;
        fogDone[fog] = true;
        scene.currentCamera = int32_t(k);
        GlSetEnabled(GlCap::Fog, fog);
        GlSetEnabled(GlCap::CullFace, true);
        DrawObjectList(scene, kStillOpaquePass);
        DrawGlassPass(scene);
        // The same draws counting samples, as the models do in the frame's opaque pass.
        if (scene.occlusionQueriesOn) {
            GLuint query = 0;
            glGenQueriesARB(1, &query);
            glBeginQueryARB(GL_SAMPLES_PASSED_ARB, query);
            DrawObjectList(scene, kStillOpaquePass);
            glEndQueryARB(GL_SAMPLES_PASSED_ARB);
            glDeleteQueriesARB(1, &query);
        }
    }
    for (const auto& object : scene.objects) object->visible = 0;
    scene.opaqueVisible.clear();
    scene.glassVisible.clear();
    scene.currentCamera = current;
    glViewport(0, 0, gRenderer.width, gRenderer.height);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glFinish();  // the work is done while the loading picture shows, not in the first frame
}
