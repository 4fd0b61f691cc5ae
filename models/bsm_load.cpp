// Loading a BSM model from the asset pack: parse, then request its textures in file order.
#include <string>

#include "archive/archive.h"
#include "models/models.h"
#include "os/os.h"
#include "textures/textures.h"

namespace {

// Fills a Model from the asset pack and requests textures only after a complete parse, so a
// missing or damaged asset leaves an empty model that still carries its name.
uint32_t RequestTexture(const std::string& fileName) { return GetTexture("", "Textures/" + fileName, -1); }

}  // namespace

void LoadBsmModel(Model& model, std::string_view name) {
    model.name = std::string(name);
    const std::string assetName = "Models/" + model.name + ".BSM";
    const AssetBytes asset = GetAsset(assetName);
    if (!asset) {
        ClearModel(model);
        return;
    }
    std::string error;
    // A failed parse has already cleared the model and kept its name, so only the log line is left
    // to do here.
    if (!ParseBsmModel({asset.data.get(), asset.size}, model, &error)) {
        os::LogLine("Model " + assetName + " is damaged (" + error + "), loaded as empty");
        return;
    }
    for (ModelMesh& mesh : model.meshes) {
        mesh.diffuseTexture = RequestTexture(mesh.diffuseName);
        if (mesh.hasEnvironment) mesh.environmentTexture = RequestTexture(mesh.environmentName);
        if (mesh.hasIllumination) mesh.illuminationTexture = RequestTexture(mesh.illuminationName);
    }
}
