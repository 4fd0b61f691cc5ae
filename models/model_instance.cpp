// Model instances: the node tree built from a model's meshes, the per-update node
// transforms and emitter positions, and texture scrolling. No GL here.
#include <cmath>
#include <map>
#include <utility>

#include "models/models.h"

namespace {

// Turns a parsed Model into a tree of nodes and moves that tree on each update. BuildModelInstance
// copies the per-mesh data, gives attachments to the nodes they name and links children by index;
// CutToForest then trims the links. Callers set node angles, and UpdateModelInstance carries them
// down from "Hull", first as rotations and positions, then as emitter spawns that need those
// positions. Index and corner arrays stay in the Model, so it must outlive the instance with its
// meshes unchanged.
constexpr float kDegreesToHalfRadians = 3.14f / 360.0f;

// Children as the parent names give them, made into a forest: a node reached a second time
// (a cycle, or two parents of the same name) keeps only its first parent, and nothing
// hangs deeper than kMaxNodeDepth, so every walk of the tree ends.
void CutToForest(std::vector<ModelNode>& nodes) {
    std::vector<uint8_t> reached(nodes.size(), 0), isChild(nodes.size(), 0);
    for (const ModelNode& node : nodes)
        for (int32_t child : node.children) isChild[child] = 1;
    auto walk = [&](auto& self, int32_t index, int32_t depth) -> void {
        reached[index] = 1;
        std::vector<int32_t> kept;
        for (int32_t child : nodes[index].children) {
            // A node is marked on entry, so an ancestor already counts as reached and a cycle
            // breaks here. With the root at depth 0, the deepest node kept is at kMaxNodeDepth -
            // 1. A child cut for depth stays unmarked, so another parent or the last loop can
            // still take it.
            if (reached[child] || depth + 1 >= kMaxNodeDepth) continue;
            kept.push_back(child);
            self(self, child, depth + 1);
        }
        // Replaced only now, because the loop above iterates over the old list.
        nodes[index].children = std::move(kept);
    };
    // The drawn tree first, then the other roots, then whatever only a cycle reaches.
    for (size_t i = 0; i < nodes.size(); ++i)
        if (nodes[i].name == "Hull") {
            walk(walk, int32_t(i), 0);
            break;
        }
    for (size_t i = 0; i < nodes.size(); ++i)
        if (!reached[i] && !isChild[i]) walk(walk, int32_t(i), 0);
    for (size_t i = 0; i < nodes.size(); ++i)
        if (!reached[i]) walk(walk, int32_t(i), 0);
}

void UpdateNodeTransform(ModelInstance& instance, ModelNode& node, Quaternion parentRotation,
                         Vector3 parentPivot, Vector3 parentPosition) {
    // Quaternions take half the angle: 90 degrees gives 90 * 3.14 / 360 = 0.785.
    const float hx = node.angleX * kDegreesToHalfRadians;
    const float hy = node.angleY * kDegreesToHalfRadians;
    const float hz = node.angleZ * kDegreesToHalfRadians;
    const Quaternion qx{std::sin(hx), 0, 0, std::cos(hx)};
    const Quaternion qy{0, std::sin(hy), 0, std::cos(hy)};
    const Quaternion qz{0, 0, std::sin(hz), std::cos(hz)};
    node.localRotation = Multiply(Multiply(qy, qz), qx);
    node.worldRotation = Multiply(parentRotation, node.localRotation);
    node.instancePosition = instance.position;
    // The hull starts from zero vectors, so this position leaves out instance.position, which
    // UpdateNodeAttachments adds.
    node.worldPosition = parentPosition + Rotate(parentRotation, node.pivot - parentPivot);
    node.localMatrix = kIdentityMatrix;
    // The conjugate of a unit quaternion is its inverse, so the two matrices undo each other;
    // DrawModelNode relies on that to restore the modelview.
    ToMatrix(Conjugate(node.localRotation), node.localMatrix);
    node.inverseLocalMatrix = kIdentityMatrix;
    ToMatrix(node.localRotation, node.inverseLocalMatrix);
    for (int32_t child : node.children)
        UpdateNodeTransform(instance, instance.nodes[child], node.worldRotation, node.pivot, node.worldPosition);
}

void Spawn(const SceneInstance& a) {
    if (a.kind == 2 && gWorldHooks.spawnEmitters) gWorldHooks.spawnEmitters(a.shortName, a.currentPosition, a.orientation);
}

void UpdateNodeAttachments(ModelInstance& instance, ModelNode& node, float dt) {
    // The parent's total was added before this call: a hull at 10 degrees and a child at 5 leave
    // 15 in the child.
    node.accumulatedAngles += Vector3{node.angleX, node.angleY, node.angleZ};
    const bool inTurn = node.attachments.size() >= kManyAttachments;
    for (SceneInstance& a : node.attachments) {
        const Vector3 r = Rotate(Conjugate(instance.rotation), a.keyPosition0);
        // The train places its own steam.
        if (a.name != "emit locosteam") a.currentPosition = r + node.worldPosition + instance.position;
        if (!inTurn) Spawn(a);
    }
    if (inTurn) {
        // Also catches a cycle that is not a number.
        if (!(instance.emitterCycle >= 0 && instance.emitterCycle < float(node.attachments.size())))
            instance.emitterCycle = 0;
        // One attachment spawns per update. With dt 1 the cycle runs 0, 0.4, 0.8, 1.2, so the
        // first is used three times before the second. The cycle belongs to the instance, and a
        // longer list on another node may have left it past this one's end, hence the check before
        // indexing.
        Spawn(node.attachments[size_t(instance.emitterCycle)]);
        instance.emitterCycle += dt * 0.4f;
    }
    for (int32_t child : node.children) {
        ModelNode& c = instance.nodes[child];
        c.accumulatedAngles += node.accumulatedAngles;
        UpdateNodeAttachments(instance, c, dt);
    }
}

// Offsets move by whole texture repeats without changing the picture; keeping them small
// keeps them moving after days of running.
float Scroll(float offset, float step) { return std::fmod(offset + step, 1.0f); }

}  // namespace

// Expects an instance without nodes, since nodes are appended and child indices count from the
// first.
void BuildModelInstance(ModelInstance& instance, const Model& model) {
    instance.nodeCount = int32_t(model.meshCount);
    instance.size = model.size;
    instance.nodes.reserve(model.meshes.size());

    std::multimap<std::string_view, size_t> attachmentsByParent;
    for (size_t a = 0; a < model.attachments.size(); ++a)
        attachmentsByParent.emplace(model.attachments[a].parentName, a);

    for (const ModelMesh& mesh : model.meshes) {
        ModelNode& node = instance.nodes.emplace_back();
        node.name = mesh.name;
        node.parentName = mesh.parentName;
        node.hasParent = mesh.hasParent;
        node.pivot = mesh.pivot;
        node.firstVertex = mesh.firstVertex;
        node.endVertex = mesh.endVertex;
        node.indices = mesh.indices.data();
        node.indexCount = uint32_t(mesh.indices.size());
        node.depthOrders = mesh.depthOrders.empty() ? nullptr : mesh.depthOrders.data();
        node.depthCentre = mesh.depthCentre;
        node.closedSurface = mesh.closedSurface;
        node.boundsMin = mesh.boundsMin;
        node.boundsMax = mesh.boundsMax;
        node.diffuseTexture = mesh.diffuseTexture;
        node.hasEnvironment = mesh.hasEnvironment;
        node.environmentTexture = mesh.environmentTexture;
        node.hasIllumination = mesh.hasIllumination;
        node.illuminationTexture = mesh.illuminationTexture;
        node.scrollU = mesh.scrollU;
        node.scrollV = mesh.scrollV;
        if (mesh.name == "CollMesh") {
            instance.collisionCorners = mesh.corners.data();
            instance.collisionVertexCount = uint32_t(mesh.corners.size());
        }
        // The multimap keeps equal keys in insertion order, which is file order.
        auto [first, last] = attachmentsByParent.equal_range(node.name);
        for (auto it = first; it != last; ++it) {
            // A copy, because the model is const and meshes of the same name each get their own
            // set. The position becomes relative to the pivot, as worldPosition adds the pivot's
            // place back.
            SceneInstance copy = model.attachments[it->second];
            copy.keyPosition0 -= node.pivot;
            node.attachments.push_back(std::move(copy));
        }
    }

    // Built only once the nodes are all in place: the keys are views into their names, which a
    // growing vector could move.
    std::multimap<std::string_view, int32_t> nodesByName;
    for (size_t i = 0; i < instance.nodes.size(); ++i) nodesByName.emplace(instance.nodes[i].name, int32_t(i));
    for (size_t j = 0; j < instance.nodes.size(); ++j) {
        const ModelNode& child = instance.nodes[j];
        if (!child.hasParent) continue;
        auto [first, last] = nodesByName.equal_range(child.parentName);
        // Each node bearing the parent's name lists the child, and CutToForest keeps one of them.
        // A mesh that names itself as parent is not linked to itself.
        for (auto it = first; it != last; ++it)
            if (size_t(it->second) != j) instance.nodes[it->second].children.push_back(int32_t(j));
    }
    CutToForest(instance.nodes);
}

const ModelNode* FindNode(const ModelInstance& instance, std::string_view name) {
    for (const ModelNode& node : instance.nodes)
        if (node.name == name) return &node;
    return nullptr;
}

ModelNode* FindNode(ModelInstance& instance, std::string_view name) {
    // as_const selects the const overload; without it this function would call itself.
    return const_cast<ModelNode*>(FindNode(std::as_const(instance), name));
}

// Takes effect at the next UpdateModelInstance; an unknown name is ignored.
void SetNodeAngleZ(ModelInstance& instance, std::string_view name, float degrees) {
    if (ModelNode* node = FindNode(instance, name)) node->angleZ = degrees;
}

void SetNodeAngleY(ModelInstance& instance, std::string_view name, float degrees) {
    if (ModelNode* node = FindNode(instance, name)) node->angleY = degrees;
}

void UpdateModelInstance(ModelInstance& instance, float dt) {
    // Without this reset the sums would grow from one update to the next.
    for (ModelNode& node : instance.nodes) node.accumulatedAngles = kZeroVector;
    if (ModelNode* hull = FindNode(instance, "Hull")) {
        UpdateNodeTransform(instance, *hull, kIdentityQuaternion, kZeroVector, kZeroVector);
        UpdateNodeAttachments(instance, *hull, dt);
    }
    for (ModelNode& node : instance.nodes) {
        // With dt 1 and scrollU 2 the step is 0.06, so 0.97 becomes 1.03 and wraps to 0.03. fmod
        // keeps the sign, so a negative speed runs between 0 and -1.
        node.scrollOffsetU = Scroll(node.scrollOffsetU, dt * 0.03f * node.scrollU);
        node.scrollOffsetV = Scroll(node.scrollOffsetV, dt * 0.03f * node.scrollV);
    }
}
