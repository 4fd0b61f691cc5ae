// The model manager: one slot per model name for the whole run, the models' corners in the
// shared scene vertex array, and the instances built from them.
#include "models/models.h"
#include "os/os.h"

ModelManager gModelManager;

namespace {

// Appends the mesh's corners to the shared array and numbers them for drawing.
void AppendCorners(ModelMesh& mesh) {
    mesh.firstVertex = uint32_t(gSceneVertices.size());
    for (const ModelCorner& c : mesh.corners) {
        SceneVertex v;
        v.position = c.position;
        v.normal = c.normal;
        v.uv[0] = c.u;
        v.uv[1] = c.v;
        gSceneVertices.push_back(v);
    }
    mesh.endVertex = uint32_t(gSceneVertices.size());
    mesh.indices.resize(mesh.corners.size());
    for (size_t i = 0; i < mesh.indices.size(); ++i) mesh.indices[i] = mesh.firstVertex + uint32_t(i);
    BuildDepthOrders(mesh);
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
