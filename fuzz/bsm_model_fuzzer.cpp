// Feeds arbitrary bytes to the BSM model reader; a model it accepts has its meshes' surfaces
// classified and is built into an instance and updated a few times, so that hostile corners
// and node trees from hostile names are walked too.
#include <cstddef>
#include <cstdint>

#include "models/models.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Model model;
    if (!ParseBsmModel({data, size}, model)) return 0;
    for (const ModelMesh& mesh : model.meshes) (void)IsClosedOutwardSurface(mesh.corners);
    ModelInstance instance;
    BuildModelInstance(instance, model);
    for (ModelNode& node : instance.nodes) node.angleZ = 30;
    for (int i = 0; i < 3; ++i) UpdateModelInstance(instance, 1.0f);
    return 0;
}
