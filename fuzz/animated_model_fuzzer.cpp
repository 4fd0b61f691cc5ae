// Both files of the animated model: the first byte picks the reader, the rest is the file.
#include <cstddef>
#include <cstdint>

#include "render/animated_model.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    const std::span<const uint8_t> file(data + 1, size - 1);
    if (data[0] & 1) {
        AnimationClip clip;
        ReadAnimationClip(file, data[0] >> 1 & 63, clip, nullptr);
        return 0;
    }
    AnimatedModel model;
    if (ReadAnimatedMesh(file, model, nullptr)) {
        // A model that reads must also pose and skin within its arrays.
        model.clips.resize(1);
        PoseBones(model);
        SkinAnimatedModel(model);
    }
    return 0;
}
