// What the scene does with its records once they are read: draw order, links, lights, the
// start, the key tracks, the order of the camera paths and the tear-down.
#include <GL/glew.h>

#include <algorithm>
#include <numeric>
#include <utility>

#include "os/os.h"
#include "platform/platform.h"
#include "scene/scene.h"

namespace {

// An exchange sort over the whole list, moving only objects that have batches, so that
// objects whose first batch has the key set end after the others.
template <typename Key>
void ExchangeSort(std::vector<std::unique_ptr<SceneObject>>& objects, Key key) {
    const size_t n = objects.size();
    for (size_t i = 0; i < n; ++i)
        for (size_t j = 0; j < n; ++j)
            if (!objects[i]->batches.empty() && !objects[j]->batches.empty() &&
                key(objects[i]->batches[0]) < key(objects[j]->batches[0]))
                std::swap(objects[i], objects[j]);
}

void RefillCameras(Scene& scene) {
    scene.camerasLeft.resize(scene.cameras.size());
    std::iota(scene.camerasLeft.begin(), scene.camerasLeft.end(), 0);
    SeedSceneRandom(os::MillisecondTicks());
}

// The last entry is never picked while others remain, so the highest-numbered path ends
// every cycle.
void PickCamera(Scene& scene) {
    const size_t left = scene.camerasLeft.size();
    const size_t pick = left == 1 ? 0 : size_t(SceneRandom()) % (left - 1);
    scene.currentCamera = scene.camerasLeft[pick];
    scene.camerasLeft.erase(scene.camerasLeft.begin() + std::ptrdiff_t(pick));
}

bool InsideGrownBounds(const SceneObject& object, const float* position, float reach) {
    const float w = position[3];
    const float p[3] = {position[0] / w, position[1] / w, position[2] / w};
    const float lo[3] = {object.boundsMin.x, object.boundsMin.y, object.boundsMin.z};
    const float hi[3] = {object.boundsMax.x, object.boundsMax.y, object.boundsMax.z};
    for (int axis = 0; axis < 3; ++axis)
        if (!(lo[axis] - 2 * reach < p[axis] && p[axis] < hi[axis] + 2 * reach)) return false;
    return true;
}

}  // namespace

void SortAndLinkObjects(Scene& scene) {
    ExchangeSort(scene.objects, [](const SurfaceBatch& b) { return b.glass; });
    ExchangeSort(scene.objects, [](const SurfaceBatch& b) { return b.additive; });

    for (auto& holder : scene.objects) {
        for (auto& child : scene.objects) {
            if (child->parentName != holder->name) continue;
            holder->childFlags.push_back(&child->visible);
            child->parentVisible = &holder->visible;
        }
        for (auto& portal : scene.portals) {
            if (portal->ownerName == holder->name) holder->portals.push_back(portal.get());
            if (portal->targetName == holder->name) {
                portal->targetVisible = &holder->visible;
                portal->targetObject = holder.get();
            }
        }
        for (auto& instance : scene.instances)
            if (instance->kind != 1 && instance->parentName == holder->name)
                holder->childFlags.push_back(&instance->visible);
    }
    for (auto& object : scene.objects) {
        if (object->topLevel) {
            scene.topLevelObjects.push_back(object.get());
            continue;
        }
        scene.childObjects.push_back(object.get());
        if (gRenderer.occlusionQuerySupported && glGenQueriesARB) glGenQueriesARB(1, &object->occlusionQuery);
    }
}

void AssignLights(Scene& scene, size_t maxLights) {
    for (auto& object : scene.objects) {
        if (object->hasLightmap) continue;
        for (auto& light : scene.lights) {
            if (InsideGrownBounds(*object, light->position, light->reach)) {
                object->lights.push_back(light.get());
                continue;
            }
            for (const std::string& name : light->includeNames)
                if (name == object->name) object->lights.push_back(light.get());
        }
        // The GL has only so many light slots; the first lights keep theirs.
        if (object->lights.size() > maxLights) object->lights.resize(maxLights);
    }
}

void StartScene(Scene& scene) {
    scene.occlusionQueriesOn = gRenderer.occlusionQuerySupported;
    if (gRenderer.vboSupported && gWorldHooks.uploadSceneVertices) gWorldHooks.uploadSceneVertices(scene);
    RefillCameras(scene);
    // Without a camera path there is nothing to pick: the scene starts no camera.
    if (scene.camerasLeft.empty()) {
        scene.currentCamera = -1;
        return;
    }
    PickCamera(scene);
}

void ResetVisibility(Scene& scene) {
    for (auto& object : scene.objects) {
        object->unvisited = 1;
        object->visible = 0;
    }
}

void UpdateTrack(SceneObject& object, float dt) {
    const int32_t n = object.keyCount;
    if (n < 1 || object.keyPositions.size() < size_t(n) || object.keyRotations.size() < size_t(n)) return;
    int32_t k = std::clamp(object.currentKey, 0, n - 1);
    int32_t from = k, to = k + 1 < n - 1 ? k + 1 : 0;
    if (object.startDelay > 0) from = to = 0;

    float t = object.trackPhase;
    const Vector3 a = object.keyPositions[size_t(from)], b = object.keyPositions[size_t(to)];
    object.position = a + (b - a) * t;
    object.orientation = Slerp(object.keyRotations[size_t(from)], object.keyRotations[size_t(to)], t);

    t += dt * 0.05f;
    if (t > 1) {
        t = 0;
        ++k;
        // Only a hold still running counts down; the exporter's negative values mean none.
        if (object.startDelay > 0) --object.startDelay;
    }
    if (k > n - 2) {
        k = 0;
        t = 0;
        object.position = object.keyPositions[0];
        object.orientation = object.keyRotations[0];
    }
    object.currentKey = k;
    object.trackPhase = t;
}

void NextCamera(Scene& scene, float dt) {
    if (scene.cameras.empty()) return;
    if (Camera* current = CurrentCamera(scene)) current->finished = false;
    if (scene.camerasLeft.empty()) RefillCameras(scene);
    PickCamera(scene);
    if (scene.camerasLeft.empty()) RefillCameras(scene);
    Camera& camera = scene.cameras[size_t(scene.currentCamera)];
    camera.finished = false;
    ResetCameraPath(camera);
    UpdateCamera(camera, dt);
}

void DestroyScene(Scene& scene) {
    if (scene.vertexBuffer && glDeleteBuffersARB) glDeleteBuffersARB(1, &scene.vertexBuffer);
    if (glDeleteQueriesARB) {
        for (auto& object : scene.objects)
            if (object->occlusionQuery) glDeleteQueriesARB(1, &object->occlusionQuery);
        for (auto& portal : scene.portals)
            if (portal->occlusionQuery) glDeleteQueriesARB(1, &portal->occlusionQuery);
    }
    // Objects free their batches, keys, model instance and animated model with them.
    scene = Scene{};
    gSceneVertices.clear();
    gSceneVertices.shrink_to_fit();
    gCameraPathPhase = 0;
}
