// From the read scene file to the running scene: textures in file order, the camera paths,
// the models and the animated model through the hooks, the links and the first camera.
#include <GL/glew.h>

#include "os/os.h"
#include "platform/platform.h"
#include "scene/scene.h"

namespace {

// An empty name yields 0, the "no texture" name, without calling the loader.
uint32_t Request(const TextureRequest& request, const std::string& name) {
    return name.empty() ? 0 : request(name);
}

// Requests run batch by batch, diffuse then environment then illumination, and the object's
// lightmap comes last. It is requested once and its name copied into each batch.
void ResolveTextures(SceneObject& object, const TextureRequest& request) {
    for (SurfaceBatch& batch : object.batches) {
        batch.diffuseTexture = Request(request, batch.diffuseName);
        batch.environmentTexture = Request(request, batch.environmentName);
        batch.illuminationTexture = Request(request, batch.illuminationName);
    }
    if (!object.hasLightmap) return;
    object.lightmapTexture = request(object.lightmapName);
    for (SurfaceBatch& batch : object.batches) batch.lightmapTexture = object.lightmapTexture;
}

// "instance candle" places the model "candle": the short name cut before its last blank.
std::string ModelNameOf(const std::string& shortName) {
    // "candle 01" gives "candle"; a name without a blank, such as "candle", is kept whole.
    const size_t blank = shortName.rfind(' ');
    return blank == std::string::npos ? shortName : shortName.substr(0, blank);
}

// Bounds stay zero because a placement has no corners of its own; the fixed culling size stands in
// for a diagonal.
std::unique_ptr<SceneObject> PlacedObject(const SceneInstance& instance) {
    auto object = std::make_unique<SceneObject>();
    object->name = instance.name;
    object->parentName = instance.parentName;
    object->cullingSize = 1000;
    object->position = instance.keyPosition0;
    object->modelName = ModelNameOf(instance.shortName);
    // A single key is no movement: hasKeyTrack and keyCount stay 0 and the object rests at
    // keyPosition0.
    if (instance.keyCount > 1) {
        object->keyPositions = instance.keyPositions;
        object->keyRotations = instance.keyRotations;
        object->keyCount = instance.keyCount;
        object->startDelay = instance.startDelay;
        object->currentKey = 0;
        object->hasKeyTrack = 1;
    }
    return object;
}

// Returns 0 when the driver has no occlusion queries, so callers may store the result
// unconditionally.
uint32_t NewQuery() {
    GLuint query = 0;
    if (gRenderer.occlusionQuerySupported && glGenQueriesARB) glGenQueriesARB(1, &query);
    return query;
}

// Falls back to 8, the least that fixed-function GL guarantees, when there is no context to ask or
// the answer is not positive.
size_t DriverLightCount() {
    GLint lights = 8;
    if (gRenderer.glContext) glGetIntegerv(GL_MAX_LIGHTS, &lights);
    return lights > 0 ? size_t(lights) : 8;
}

}  // namespace

void BuildScene(Scene& scene, SceneFile file, const TextureRequest& requestTexture) {
    for (size_t i = 0; i < file.tooLongTables; ++i) os::ShowMessageBox("adas", "Error");

    // Mesh objects: textures in file order, corners into the shared array.
    const size_t base = gSceneVertices.size();
    // `base` has to be taken before this append: batches count from the start of file.vertices, so
    // with 300 vertices already present a batch at 12 moves to 312.
    gSceneVertices.insert(gSceneVertices.end(), file.vertices.begin(), file.vertices.end());
    std::vector<std::unique_ptr<SceneObject>> meshes, models, animated;
    for (auto& object : file.objects) {
        for (SurfaceBatch& batch : object->batches) batch.firstVertex += int32_t(base);
        ResolveTextures(*object, requestTexture);
        // The visibility mesh has gone through the same steps as the others, so its corners stay
        // in the shared array although it is kept out of scene.objects.
        if (object->name == "vismesh")
            scene.visibilityMesh = std::move(object);
        else
            meshes.push_back(std::move(object));
    }

    // Portals must be in the scene before the instances are handled, since that loop searches
    // scene.portals for targets.
    for (auto& portal : file.portals) {
        portal->occlusionQuery = NewQuery();
        scene.portals.push_back(std::move(portal));
    }

    for (Camera& camera : file.cameras) {
        PlaceCameraAtPathStart(camera);
        scene.cameras.push_back(std::move(camera));
    }

    for (auto& instance : file.instances) {
        const Quaternion rotation = instance->orientation;
        if (instance->kind == 3) {
            auto object = PlacedObject(*instance);
            object->isModelInstance = 1;
            // With a null hook, or no such model, the object is still added, with an empty
            // modelInstance.
            if (gWorldHooks.buildModelInstance)
                object->modelInstance = gWorldHooks.buildModelInstance(object->modelName, rotation, &object->size);
            models.push_back(std::move(object));
        } else if (instance->kind == 4) {
            auto object = PlacedObject(*instance);
            object->isAnimatedModel = 1;
            Matrix4 orientation;
            ToMatrix(rotation, orientation);
            if (gWorldHooks.buildAnimatedModel)
                object->animatedModel = gWorldHooks.buildAnimatedModel(object->modelName, orientation);
            animated.push_back(std::move(object));
        } else {
            // Linked once every portal exists; an object of the same name links later and wins.
            for (auto& portal : scene.portals)
                if (portal->targetName == instance->name) portal->targetVisible = &instance->visible;
            // Moving the unique_ptr leaves the SceneInstance where it is, so the flag addresses
            // just given to portals stay valid.
            scene.instances.push_back(std::move(instance));
        }
    }

    for (auto& light : file.lights) scene.lights.push_back(std::move(light));

    for (auto* group : {&meshes, &models, &animated})
        for (auto& object : *group) scene.objects.push_back(std::move(object));
    // Linking needs objects, portals and instances all in place, because it stores pointers
    // between them.
    SortAndLinkObjects(scene);
    AssignLights(scene, DriverLightCount());
    StartScene(scene);
}
