// The scene of the saver: the room's scene file from the asset pack into gScene.
#include "archive/archive.h"
#include "os/os.h"
#include "scene/scene.h"
#include "textures/textures.h"

void LoadScene() {
    const AssetBytes asset = GetAsset(kSceneAsset);
    const std::string name(kSceneAsset);
    if (!asset) os::LogLine(name + " not found: the scene is empty");
    // A missing asset does not end the load: empty bytes give a file with no records and damaged
    // unset, so BuildScene still runs.
    SceneFile file = ReadSceneFile({asset.data.get(), asset.size});
    if (file.damaged)
        os::LogLine(name + " is damaged at offset " + std::to_string(file.damageOffset) + " (" +
                    file.damageReason + "); what came before it is kept");
    BuildScene(gScene, std::move(file), [](std::string_view texture) { return GetTexture("", texture); });
    // This has to follow BuildScene: file has been moved from by then, so the objects are taken
    // from gScene.
    for (const auto& object : gScene.objects) {
        if (object->hasLightmap) SampleAsLightmap(object->lightmapTexture);
    }
}
