// Feeds arbitrary bytes to the scene file reader, builds what it read into a scene (textures,
// models and GL stand in as no-ops), runs a few frames of key tracks and camera paths over
// it, and tears it down.
#include <cstddef>
#include <cstdint>
#include <span>

#include "os/os.h"
#include "platform/platform.h"
#include "scene/scene.h"

// What the scene reaches outside its folder, reduced to nothing.
Renderer gRenderer;
uint8_t gTransitionPending = 0;
namespace os {
void WarpPointer(int32_t, int32_t) {}
uint32_t MillisecondTicks() { return 12345; }
void ShowMessageBox(std::string_view, std::string_view) {}
}  // namespace os

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    SceneFile file = ReadSceneFile(std::span<const uint8_t>(data, size));
    Scene scene;
    BuildScene(scene, std::move(file), [](std::string_view name) { return uint32_t(name.size()); });
    for (int frame = 0; frame < 4; ++frame) {
        ResetVisibility(scene);
        for (auto& object : scene.objects)
            if (object->hasKeyTrack) UpdateTrack(*object, 7.5f);
        if (Camera* camera = CurrentCamera(scene)) {
            UpdateCamera(*camera, 9.0f);
            if (camera->finished) NextCamera(scene, 9.0f);
        }
    }
    DestroyScene(scene);
    return 0;
}
