// The scene: the records of the loaded room that every folder of the 3D world shares (the
// shared vertex array, objects with their surface batches, instances, portals, lights, camera
// paths), the camera that plays the paths, the scene file reader and what happens to the
// records after loading (sort, links, lights, key tracks, camera order, tear-down).
//
// Layering of the world, lowest first: scene/ (this header and maths.h) < effects/ < models/
// < render/. scene/ never includes a folder above it: it reaches them only through
// gWorldHooks, which the saver's load sequence fills in one place. A null hook does nothing,
// so each folder runs, and is tested, before the pieces it reaches have landed.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "os/byte_reader.h"
#include "scene/bss_layout.h"
#include "scene/maths.h"

// ---------------------------------------------------------------------------- handles
// Records owned by the scene but defined by folders above it. The builder that creates one
// also says how it is destroyed, so the scene can free it without knowing its type.
struct ModelInstance;  // models/
struct AnimatedModel;  // render/

template <typename T>
struct HookDeleter {
    void (*destroy)(T*) = nullptr;
    void operator()(T* p) const {
        if (destroy) destroy(p);
    }
};
using ModelInstancePtr = std::unique_ptr<ModelInstance, HookDeleter<ModelInstance>>;
using AnimatedModelPtr = std::unique_ptr<AnimatedModel, HookDeleter<AnimatedModel>>;

// ---------------------------------------------------------------------------- vertices
// One face corner of the shared array that holds every mesh of the room and of the static
// models; GL reads it with a stride of 40 and the offsets below.
struct SceneVertex {
    Vector3 position;
    Vector3 normal;  // unit length, or zero where the file gave none
    float uv[2] = {0, 0};
    float lightmapUv[2] = {0, 0};
};
static_assert(sizeof(SceneVertex) == 40, "GL reads the scene vertices with a stride of 40");
static_assert(offsetof(SceneVertex, normal) == 12 && offsetof(SceneVertex, uv) == 24 &&
              offsetof(SceneVertex, lightmapUv) == 32);

// Grows while the scene and the models load, and never after: ranges into it are indices.
extern std::vector<SceneVertex> gSceneVertices;

// ---------------------------------------------------------------------------- records
struct SceneObject;

// One draw range of a mesh object, with the textures of the entry slot it names.
struct SurfaceBatch {
    int32_t firstVertex = 0;  // into gSceneVertices
    int32_t vertexCount = 0;  // a multiple of 3, at least 3
    int32_t materialIndex = 0;
    uint32_t diffuseTexture = 0;  // GL names; 0 = none
    uint32_t environmentTexture = 0;
    uint8_t hasEnvironmentMap = 0;
    uint8_t hasIllumination = 0;
    uint8_t additive = 0;  // texture name begins "ad": blended with (SRC_ALPHA, ONE)
    uint8_t glass = 0;     // belongs to the object "glass"
    uint8_t twoSided = 0;
    uint32_t lightmapTexture = 0;
    uint32_t illuminationTexture = 0;
    uint8_t hasLightmap = 0;
    // Asset names ("Textures/…") that ResolveSceneTextures turns into the names above;
    // empty = none.
    std::string diffuseName, environmentName, illuminationName, lightmapName;
};

// A placement that stays an instance (emitters, unknown kinds), and the emitter records that
// models attach to their nodes.
struct SceneInstance {
    std::string name;       // "emit snowfall"
    std::string shortName;  // after the first blank: the particle definition for emitters
    std::string parentName;
    Vector3 keyPosition0;
    Vector3 currentPosition;  // where particles spawn
    uint8_t visible = 0;      // set while its parent is visible, cleared after use each frame
    int32_t kind = 0;         // 2 = particle emitter
    Quaternion orientation;   // key 0 rotation
    std::vector<Quaternion> keyRotations;
    std::vector<Vector3> keyPositions;
    int32_t keyCount = 0;
    int32_t startDelay = 0;
};

struct Portal {
    Vector3 centroid;
    Vector3 normal;  // faces the side from which the portal is looked through
    std::vector<Vector3> vertices;  // at least one
    std::vector<std::array<uint32_t, 3>> triangles;  // each index below vertices.size()
    std::string ownerName, targetName;
    uint8_t* targetVisible = nullptr;     // the target object's or instance's visible flag
    SceneObject* targetObject = nullptr;  // null when the target is an instance
    uint32_t occlusionQuery = 0;
    uint8_t queryIssued = 0;  // set by visibility once begun: a query never begun is never read
};

struct SceneLight {
    float position[4] = {0, 0, 0, 1};  // w = 1: positional
    Vector3 colour;
    float reach = 0;
    float ambient[4] = {0, 0, 0, 0};   // (1.6, 1.6, 1.6, 1) × intensity
    float diffuse[4] = {0, 0, 0, 0};   // (colour, 1) × intensity
    float specular[4] = {0, 0, 0, 0};  // (colour, 1) × intensity
    float spare = 0;
    float attenuationDistance = 0;  // GL linear attenuation = this × 0.000002
    float intensity = 0;
    std::vector<std::string> includeNames;  // at most kMaxIncludeNames
};
using bss::kMaxIncludeNames;

// A mesh object of the room, a static model instance or the animated model.
struct SceneObject {
    Quaternion orientation;  // current rotation of the key track
    float trackPhase = 0;    // 0 … 1 between current and next key
    uint8_t visible = 0;
    uint8_t* parentVisible = nullptr;  // the parent's visible flag; null when unlinked
    std::string name, parentName;
    uint32_t lightmapTexture = 0;
    std::string lightmapName;  // asset name until resolved
    uint8_t hasLightmap = 0;   // drawn unlit; otherwise GL lights from `lights`
    uint8_t isModelInstance = 0;
    uint8_t isAnimatedModel = 0;
    uint8_t hasKeyTrack = 0;  // more than one key
    int32_t keyCount = 0;
    int32_t currentKey = 0;
    uint8_t glass = 0;
    int32_t startDelay = 0;  // key steps still to hold at key 0
    std::vector<Vector3> keyPositions;
    std::vector<Quaternion> keyRotations;
    uint32_t occlusionQuery = 0;  // child objects, when the driver has queries
    uint8_t queryIssued = 0;      // set by visibility once begun: a query never begun is never read
    // A model drawn in the opaque pass counts its own samples in its query instead of a box
    // (countedByDraw, until the next frame's visibility reads it); one that counted none is
    // drawn once more with its box queried (boxNext), which then decides as before.
    uint8_t countedByDraw = 0;
    uint8_t boxNext = 0;
    std::string modelName;        // models and the animated model: what the hooks built
    ModelInstancePtr modelInstance;
    AnimatedModelPtr animatedModel;
    Vector3 position;  // bounds centre for meshes; track position for instances
    float cullingSize = 0;  // bounds diagonal for meshes; 1000 for instances
    Vector3 size;
    Vector3 boundsMax, boundsMin;  // meshes; zero for instances
    uint8_t unvisited = 0;
    uint8_t topLevel = 0;  // parent "Scene Root"
    std::vector<uint8_t*> childFlags;  // visible flags of children and child instances
    std::vector<SurfaceBatch> batches;
    std::vector<Portal*> portals;           // owned by the scene
    std::vector<const SceneLight*> lights;  // owned by the scene; index = GL light slot
};

// ---------------------------------------------------------------------------- camera
// One camera path and the camera that plays it. Key orientations are stored conjugated, key
// fields of view in radians; the field of view in use is in degrees.
struct Camera {
    Vector3 position;
    Vector3 up{0, 1, 0};
    Vector3 direction{1, 0, 0};
    Quaternion orientation;
    float fieldOfView = 45;
    std::vector<Vector3> keyPositions;
    std::vector<Quaternion> keyOrientations;
    std::vector<float> keyFieldsOfView;
    int32_t keyCount = 0;
    int32_t currentKey = 0;  // the key being left
    bool finished = false;   // the path has wrapped; cleared by NextCamera
};

// The fraction of the way from the current key to the next, shared by every camera (only
// the current one moves).
extern float gCameraPathPhase;
// The view frustum of the camera or portal view applied last.
extern Frustum gFrustum;

// Reads a path (key count, positions, orientations, fields of view) and puts the camera at
// its first key, without touching GL or the pointer. False, with the reader failed, when
// the path does not fit the bytes; a path without keys leaves the camera at its defaults,
// finished.
bool ReadCameraPath(os::ByteReader& reader, Camera& camera);
// The camera at `position` with its default view, the pointer centred on the screen, and the
// view applied to GL.
void InitCamera(Camera& camera, Vector3 position);
// What loading does with a path it has read: InitCamera at key 0, then key 0's orientation
// and field of view.
void PlaceCameraAtPathStart(Camera& camera);
// One frame along the path (frameStep is the frame clock's dt), then the view vectors.
void UpdateCamera(Camera& camera, float frameStep);
void FollowPath(Camera& camera, float frameStep);
void ResetCameraPath(Camera& camera);
// The camera's projection: the aspect is fixed whatever the window (the paths were framed for
// 4:3).
inline constexpr float kCameraAspect = 1.33f, kCameraNear = 1.0f, kCameraFar = 3000.0f;
// Projection, modelview and gFrustum.
void ApplyCamera(const Camera& camera);
// How far from the eye the corners of the near plane lie, read from the projection in use: a
// face nearer than that may be cut away. Infinite for a projection that is not a perspective.
float NearPlaneReach();
// gFrustum from the GL projection and modelview matrices as they stand.
void ExtractFrustumFromGl();

// ---------------------------------------------------------------------------- scene
struct Scene {
    // Mesh objects, then model instances, then animated models; stable addresses, because
    // flags and lists point into them.
    std::vector<std::unique_ptr<SceneObject>> objects;
    std::vector<SceneObject*> topLevelObjects;
    std::vector<SceneObject*> childObjects;
    std::vector<SceneObject*> opaqueVisible;  // rebuilt every frame
    std::vector<SceneObject*> glassVisible;
    std::vector<Camera> cameras;
    std::vector<std::unique_ptr<Portal>> portals;
    std::vector<std::unique_ptr<SceneInstance>> instances;
    std::vector<std::unique_ptr<SceneLight>> lights;
    std::unique_ptr<SceneObject> visibilityMesh;  // "vismesh": never drawn
    uint32_t vertexBuffer = 0;
    int32_t currentCamera = -1;  // -1: the scene has no camera path
    uint8_t occlusionQueriesOn = 0;
    std::vector<int32_t> camerasLeft;  // paths not yet played in this cycle
};
extern Scene gScene;

// The camera being played, or null when the scene has none.
Camera* CurrentCamera(Scene& scene);

// ---------------------------------------------------------------------------- hooks
// Calls from the scene to the folders above it, filled by the load sequence.
struct WorldHooks {
    // models/: an instance of the model called `modelName` turned by `rotation`, with the
    // model's size in *size; null when there is none.
    ModelInstancePtr (*buildModelInstance)(std::string_view modelName, Quaternion rotation,
                                           Vector3* size) = nullptr;
    // render/: the animated model `modelName`, loaded, oriented by `orientation` and playing
    // its start-up clip; null when there is none.
    AnimatedModelPtr (*buildAnimatedModel)(std::string_view modelName,
                                           const Matrix4& orientation) = nullptr;
    // render/: the shared vertex array into one static buffer, its name in scene.vertexBuffer.
    void (*uploadSceneVertices)(Scene& scene) = nullptr;
    // effects/: asks the particle system for the emitters of a definition at a place; the
    // particle system decides whether it spawns this frame.
    void (*spawnEmitters)(std::string_view definition, Vector3 position,
                          Quaternion orientation) = nullptr;
    // models/ and render/: draw one static model instance (with the train and clock) or the
    // animated model, at the object's current position, inside the object-list pass.
    void (*drawPlacedModel)(SceneObject& object) = nullptr;
    void (*drawAnimatedModel)(SceneObject& object) = nullptr;
};
extern WorldHooks gWorldHooks;

// ---------------------------------------------------------------------------- random
// A 15-bit generator (0 … 32767), the range the camera order and the particles expect; the C
// library's rand() on Linux runs to 2^31 − 1. One for the whole world, seeded from the
// millisecond clock, so tests fix it through os::SetClockSource or SeedSceneRandom.
void SeedSceneRandom(uint32_t seed);
int32_t SceneRandom();

// ---------------------------------------------------------------------------- scene file
inline constexpr std::string_view kSceneAsset = "Models/test.BSS";
using bss::kMaxEntries;

// What the reader makes of the file's bytes, before any texture, model or GL call: mesh
// objects with their batches relative to `vertices`, texture names not yet resolved, and the
// placements of every kind. Records that the bytes do not hold whole are left out.
struct SceneFile {
    std::vector<std::unique_ptr<SceneObject>> objects;  // mesh objects in file order, "vismesh" too
    std::vector<SceneVertex> vertices;  // every corner of every object, in file order
    std::vector<std::unique_ptr<Portal>> portals;
    std::vector<Camera> cameras;
    std::vector<std::unique_ptr<SceneInstance>> instances;  // every kind, file order
    std::vector<std::unique_ptr<SceneLight>> lights;
    size_t tooLongTables = 0;  // entry or include counts over their limit ("adas" boxes)
    size_t droppedBatches = 0;  // ranges outside their object's corners
    size_t droppedPortals = 0;  // no vertices, or triangle indices outside them
    bool damaged = false;       // the bytes ended or lied before the last light
    size_t damageOffset = 0;
    std::string damageReason;
};
SceneFile ReadSceneFile(std::span<const uint8_t> bytes);

// Asks for a texture by asset name; the loader passes the texture manager, tests a recorder.
using TextureRequest = std::function<uint32_t(std::string_view assetName)>;
// Turns a read file into `scene` (which must be empty): textures requested in file order,
// cameras placed, models and the animated model built through the hooks, then the sort and
// links, the light assignment and StartScene.
void BuildScene(Scene& scene, SceneFile file, const TextureRequest& requestTexture);
// Reads kSceneAsset into gScene. A missing file is an empty scene; a damaged one keeps the
// records it holds whole, with one log line naming the file and the offset.
void LoadScene();

// ---------------------------------------------------------------------------- objects
// Draw-order sort (glass, then additive batches last), parent, portal and instance links,
// the top-level and child lists, and a query for each child object when the driver has them.
void SortAndLinkObjects(Scene& scene);
// Each unlit object gets the lights whose position lies inside its bounds grown by twice
// their reach, else one copy per include name that names it; at most maxLights each.
void AssignLights(Scene& scene, size_t maxLights);
// Query flag, vertex buffer and first camera.
void StartScene(Scene& scene);
// Every object unvisited and invisible, before each scene frame.
void ResetVisibility(Scene& scene);
// One frame of an object's key track (dt is the frame clock's step).
void UpdateTrack(SceneObject& object, float dt);
// The next camera path when the current one has finished: random among those left in the
// cycle, the highest-numbered last.
void NextCamera(Scene& scene, float dt);
// Frees every record, the vertex buffer, the queries and the shared vertex array.
void DestroyScene(Scene& scene);
