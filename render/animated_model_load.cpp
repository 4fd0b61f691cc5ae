/*
 * Fills an animated model from its two assets and sets its playback going. The mesh is read first,
 * because its texture name picks the texture and its bone count bounds the clip's track indices.
 * Loading resets the whole model, so StartAnimatedModel has to come after it.
 */
#include "archive/archive.h"
#include "os/os.h"
#include "render/animated_model.h"
#include "textures/textures.h"

namespace {

void LogDamage(std::string_view asset, size_t offset) {
    os::LogLine(std::string(asset) + " is damaged at byte " + std::to_string(offset) + ": not used");
}

}  // namespace

void LoadAnimatedModel(AnimatedModel& model, std::string_view name, const Matrix4& orientation) {
    model = AnimatedModel{};
    const std::string meshAsset = "Models/" + std::string(name) + ".BSA";
    AssetBytes mesh = GetAsset(meshAsset);
    os::LogLine("Animated model " + std::string(name) + ".BSA" + " mesh file loaded");
    size_t offset = 0;
    if (mesh && !ReadAnimatedMesh({mesh.data.get(), mesh.size}, model, &offset)) LogDamage(meshAsset, offset);
    model.texture = GetTexture("", "Textures/" + model.textureName);

    // Placed by the root transform alone: its rotation is the instance's, its translation
    // follows the instance every frame.
    model.root = orientation;
    model.root[12] = 0;
    model.root[13] = 10;
    model.root[14] = 0;
    // ReadAnimatedMesh has already computed the rest pose, so clearing this offset leaves the bind
    // data untouched.
    if (!model.roots.empty()) {
        Matrix4& local = model.bones[model.roots.front()].local;
        local[12] = local[13] = local[14] = 0;
    }

    const std::string clipAsset = "Models/" + std::string(name) + "_anim.BSA";
    // The slot exists before the read, so clip index 0 stays valid for playback even without a
    // usable file.
    model.clips.resize(1);
    os::LogLine("Num of Anims: 1");
    AssetBytes clip = GetAsset(clipAsset);
    if (clip && !ReadAnimationClip({clip.data.get(), clip.size}, model.bones.size(), model.clips[0], &offset))
        LogDamage(clipAsset, offset);
}

void StartAnimatedModel(AnimatedModel& model) {
    model.playing = true;
    model.speed = 0.2f;
    model.targetClip = 0;
    model.blending = true;
    // The blend factor grows by 0.2 per unit of dt, so the fade takes about 5 units.
    model.blendSpeed = 0.2f;
}
