// Static models: the BSM reader, the model manager with its fixed table of loaded models,
// and the instances the scene places, each a tree of nodes with emitters hanging from them.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "os/os.h"
#include "scene/maths.h"
#include "scene/scene.h"

// ---------------------------------------------------------------------------- BSM models
// One triangle corner of a mesh, relative to the mesh's pivot.
struct ModelCorner {
    Vector3 position;
    Vector3 normal;
    float u = 0, v = 0;
};

struct ModelMesh {
    std::string name, parentName;
    bool hasParent = false;  // the parent name is not exactly "Scene Root"
    Vector3 pivot;
    uint32_t vertexCount = 0, faceCount = 0;
    std::vector<Vector3> positions;   // model space, as the file holds them
    std::vector<ModelCorner> corners;  // 3 per face

    // Texture file names as read; the GL names are filled when the model is loaded.
    std::string diffuseName, environmentName, illuminationName;
    uint32_t diffuseTexture = 0;
    bool hasEnvironment = false;
    uint32_t environmentTexture = 0;
    bool hasIllumination = false;
    uint32_t illuminationTexture = 0;
    float scrollU = 0, scrollV = 0;

    // The corners' range in the shared scene vertex array, and the indices that draw it.
    uint32_t firstVertex = 0, endVertex = 0;
    std::vector<uint32_t> indices;
    // For a mesh of many triangles: kDepthDirections copies of the indices, each ordered
    // nearest first for a viewer far out in its direction (see BuildDepthOrders); else empty.
    std::vector<uint32_t> depthOrders;
    Vector3 depthCentre;  // the mean of the triangles' centres
    // The closed, outward-wound skin of solids, and the box round its corners (see
    // FindClosedSurface).
    bool closedSurface = false;
    Vector3 boundsMin, boundsMax;
};

struct Model {
    std::string name;  // as requested: no folder, no extension
    std::vector<ModelMesh> meshes;
    std::vector<SceneInstance> attachments;  // emitters, in file order
    Vector3 size;                            // twice the extent of all positions
    uint32_t meshCount = 0;
};

// Parses a whole BSM file into `model` (keeping its name). Bytes that do not hold every
// record their counts promise, or an index past its array, leave the model empty (as a
// missing file does); `error` then says what and where.
bool ParseBsmModel(std::span<const uint8_t> bytes, Model& model, std::string* error = nullptr);
// An empty model: no meshes, no attachments, the size that empty bounds give.
void ClearModel(Model& model);
// Reads "Models/" + name + ".BSM" and requests its textures from the texture manager in
// file order. A missing or damaged file gives the empty model (a damaged one logs a line).
void LoadBsmModel(Model& model, std::string_view name);

// ---------------------------------------------------------------------------- model manager
// Every model loaded in the run, one slot per exact name. The slots never move, so the
// instances may point into them until ReleaseAllModels.
constexpr int32_t kModelSlotCount = 40;
struct ModelManager {
    Model slots[kModelSlotCount];
    int32_t modelCount = 0;
};
extern ModelManager gModelManager;

// ---------------------------------------------------------------------------- instances
// One mesh of one placed model. Nodes of two instances of one model are independent; only
// the index list is shared with the model.
struct ModelNode {
    std::string name, parentName;
    bool hasParent = false;
    Vector3 pivot;
    uint32_t firstVertex = 0, endVertex = 0;
    const uint32_t* indices = nullptr;
    uint32_t indexCount = 0;
    const uint32_t* depthOrders = nullptr;  // the mesh's, null when it has none
    Vector3 depthCentre;
    bool closedSurface = false;  // the mesh's, with its box
    Vector3 boundsMin, boundsMax;

    uint32_t diffuseTexture = 0;
    bool hasEnvironment = false;
    uint32_t environmentTexture = 0;
    bool hasIllumination = false;
    uint32_t illuminationTexture = 0;
    float scrollU = 0, scrollV = 0;
    float scrollOffsetU = 0, scrollOffsetV = 0;  // kept within (-1, 1): the textures repeat

    float angleX = 0, angleY = 0, angleZ = 0;  // degrees, written by the animation
    Vector3 accumulatedAngles;
    Quaternion localRotation, worldRotation;
    Matrix4 localMatrix, inverseLocalMatrix;
    Vector3 worldPosition;     // the pivot after the parents' rotations, model space
    Vector3 instancePosition;  // the instance's position at the last update

    std::vector<int32_t> children;            // a tree: each node hangs from one parent at most
    std::vector<SceneInstance> attachments;   // key 0 positions relative to the pivot
};

struct ModelInstance {
    int32_t nodeCount = 0;
    std::vector<ModelNode> nodes;  // mesh order
    const ModelCorner* collisionCorners = nullptr;
    uint32_t collisionVertexCount = 0;
    Vector3 size;
    float emitterCycle = 0;  // next attachment of a node with many, in turn
    Vector3 position;
    Quaternion rotation;
};

// Nodes with this many attachments or more spawn one of them per update, in turn.
constexpr size_t kManyAttachments = 20;
// Node trees deeper than this are cut there (only a damaged file has one).
constexpr int32_t kMaxNodeDepth = 64;

// Fills an empty instance with the model called `name`, loading it on first use. With every
// slot taken by other names it shows "Not found " + name and leaves the instance empty.
void GetModelInstance(ModelInstance& instance, std::string_view name);
void BuildModelInstance(ModelInstance& instance, const Model& model);
// The first node of that exact name, or null.
ModelNode* FindNode(ModelInstance& instance, std::string_view name);
const ModelNode* FindNode(const ModelInstance& instance, std::string_view name);
void SetNodeAngleZ(ModelInstance& instance, std::string_view name, float degrees);
void SetNodeAngleY(ModelInstance& instance, std::string_view name, float degrees);
// Node transforms below "Hull", emitter positions and spawning, texture scrolling; `dt` is
// the frame step.
void UpdateModelInstance(ModelInstance& instance, float dt);
// Draws the tree below "Hull" at the instance's place and puts the modelview back by the
// inverse operations. The scene's vertex arrays must be bound. Leaves blending off, 2D
// texturing and culling on, the alpha test on unless the last node's diffuse texture is
// opaque, with the function and reference it found (cut-out nodes test at a half), the
// texture matrix at the identity; lighting on,
// depth writes on and the depth function LESS once a node had an added layer.
void DrawModelInstance(const ModelInstance& instance);
void ReleaseAllModels();

// ---------------------------------------------------------------------------- triangle order
// Horizontal directions round a mesh (the room's z is up), the first along +x.
constexpr size_t kDepthDirections = 8;
constexpr size_t kDepthOrderMinTriangles = 256;
// Fills mesh.depthOrders and depthCentre from its corners and indices, for meshes of at least
// kDepthOrderMinTriangles triangles.
void BuildDepthOrders(ModelMesh& mesh);
// The node's indices in the order for an eye at `eye` (in the coordinates of its vertices):
// the stored order of the direction nearest the eye's, or the file's order without them.
const uint32_t* DepthOrderedIndices(const ModelNode& node, Vector3 eye);

// ---------------------------------------------------------------------------- closed surfaces
// Whether the faces (three corners each) close up into surfaces without holes, every edge met
// by one face each way, each piece wound counter-clockwise seen from outside. Faces with two
// corners at one place are left out; corners at one place are one point whatever their
// normals and texture coordinates.
bool IsClosedOutwardSurface(const std::vector<ModelCorner>& corners);
// Fills mesh.closedSurface and the box round its corners, which the draw needs to decide
// whether the back faces may be culled.
void FindClosedSurface(ModelMesh& mesh);

// ---------------------------------------------------------------------------- train and clock
// How far the toy train has gone round: it grows while the railroad is drawn, and the cars
// stand at gTrainParameter × 0.6 degrees. Wrapped by its period, so it never stops growing.
extern float gTrainParameter;
float AdvanceTrainParameter(float parameter, float dt);

// Y angles of the clock's hands in degrees: the minute and second hands in whole steps of
// 6°, the hour hand 0.5° further each minute.
struct ClockHands {
    float minute = 0, hour = 0, second = 0;
};
ClockHands ClockHandAngles(const os::SystemTime& time);

// The per-draw animation of an instance placed under `objectName`: the train and its steam
// for "instance railroad", the hands at the local time for "instance Clock", nothing else.
void AnimatePlacedModel(const std::string& objectName, ModelInstance& instance, float dt);
// One static model instance at its object's position, animated, updated and drawn; the GL
// state it leaves is DrawModelInstance's.
void DrawPlacedModel(SceneObject& object);
// An instance of the model called `modelName` turned by `rotation`, its size in *size, owning
// its own deleter: what the scene builds for an "instance " placement.
ModelInstancePtr BuildPlacedModelInstance(std::string_view modelName, Quaternion rotation, Vector3* size);
