// The model manager: one slot per model name for the whole run, the models' corners in the
// shared scene vertex array, and the instances built from them.
#include <unordered_map>

#include "models/float_key.h"
#include "models/models.h"
#include "os/os.h"

ModelManager gModelManager;

namespace {

// Corners with the same bytes are one vertex: an indexed draw then lets the driver transform
// and light a vertex shared by neighbouring triangles once instead of once per corner, for the
// same pixels (the same values reach the same triangles in the same order).
using CornerKey = FloatBitsKey<8>;

CornerKey KeyOf(const ModelCorner& c) {
    const float values[8] = {c.position.x, c.position.y, c.position.z, c.normal.x, c.normal.y, c.normal.z, c.u, c.v};
    return CornerKey(values);
}

// Appends the mesh's distinct corners to the shared array and indexes its triangles into it.
void AppendCorners(ModelMesh& mesh) {
    mesh.firstVertex = uint32_t(gSceneVertices.size());
    std::unordered_map<CornerKey, uint32_t, FloatBitsHash<8>> seen;
    seen.reserve(mesh.corners.size());
    mesh.indices.resize(mesh.corners.size());
    for (size_t i = 0; i < mesh.corners.size(); ++i) {
        const ModelCorner& c = mesh.corners[i];
        const auto [it, added] = seen.try_emplace(KeyOf(c), uint32_t(gSceneVertices.size()));
        if (added) {
            SceneVertex v;
            v.position = c.position;
            v.normal = c.normal;
            v.uv[0] = c.u;
            v.uv[1] = c.v;
            gSceneVertices.push_back(v);
        }
        mesh.indices[i] = it->second;
    }
    mesh.endVertex = uint32_t(gSceneVertices.size());
    BuildDepthOrders(mesh);
    FindClosedSurface(mesh);
}

Model* FindModel(std::string_view name) {
    for (int32_t i = 0; i < gModelManager.modelCount; ++i)
        if (gModelManager.slots[i].name == name) return &gModelManager.slots[i];
    return nullptr;
}

}  // namespace

void GetModelInstance(ModelInstance& instance, std::string_view name) {
    Model* model = FindModel(name);
    if (!model && gModelManager.modelCount < kModelSlotCount) {
        model = &gModelManager.slots[gModelManager.modelCount++];
        LoadBsmModel(*model, name);
        for (ModelMesh& mesh : model->meshes) AppendCorners(mesh);
    }
    if (!model) {
        os::ShowMessageBox("Not found " + std::string(name), "Error");
        return;
    }
    BuildModelInstance(instance, *model);
}

// The slots are emptied as well, so a later load of a name reads its file again instead of
// finding a model without corners.
void ReleaseAllModels() {
    for (int32_t i = 0; i < gModelManager.modelCount; ++i) gModelManager.slots[i] = Model{};
    gModelManager.modelCount = 0;
}
