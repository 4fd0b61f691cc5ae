/*
 * Advances a model's animation and turns it into triangles ready to draw. Each update writes new
 * local bone transforms, by a normal step or a cross-fade, then carries them down the hierarchy
 * into world space, then skins the vertices from the result. That order matters, as each stage
 * reads what the one before wrote. A model that is not playing is still posed and skinned, so it
 * follows its root transform.
 */
#include "render/animated_model.h"

namespace {

// A key with its rotation replaced by the blend of two keys' rotations; the translation is
// the key's own.
Matrix4 BlendedPose(const Matrix4& key, const Matrix4& from, const Matrix4& to, float t) {
    Matrix4 pose = key;
    ToMatrix(Slerp(FromMatrix(from), FromMatrix(to), t), pose);
    return pose;
}

bool HasKeys(const AnimationClip& clip, uint32_t bone) {
    return clip.frameCount > 0 && bone < clip.boneKeys.size() && !clip.boneKeys[bone].empty();
}

void NormalStep(AnimatedModel& model, AnimationClip& clip) {
    // Recorded on the clip so that a later return to it can restore the same speed.
    clip.speed = model.speed;
    const int32_t last = clip.frameCount - 1;
    for (uint32_t bone : clip.trackBones) {
        if (!HasKeys(clip, bone)) continue;
        const std::vector<Matrix4>& keys = clip.boneKeys[bone];
        // Any overshoot wraps to frame 0: with 10 frames, frame 8 and a step of 3 give 11, which
        // becomes 0. The step starts at 0, which holds the pose until t first passes 1.
        int32_t next = clip.currentFrame + clip.frameStep;
        if (next > last) next = 0;
        model.bones[bone].local = BlendedPose(keys[size_t(next)], keys[size_t(clip.currentFrame)], keys[size_t(next)], clip.t);
    }
    clip.t += clip.speed * model.timeStep;
    // With t at 0.9, an advance of 1.5 gives 2.4: the clip moves on 2 frames and later blends span
    // 2 frames.
    if (clip.t > 1) {
        // Whole frames advance; the fraction left over is dropped.
        clip.frameStep = int32_t(clip.t);
        clip.currentFrame += clip.frameStep;
        clip.t = 0;
    }
    if (clip.currentFrame > last) {
        if (model.returnToPrevious) {
            model.targetClip = model.previousClip;
            model.speed = model.clips[size_t(model.previousClip)].speed;
            model.playing = true;
            model.blending = true;
            model.blendSpeed = 0.3f;
            // Must be cleared here, or CrossFadeStep would end the fade without making the target
            // clip current.
            model.returnToPrevious = false;
        }
        clip.currentFrame = 0;
    }
}

// Turns each bone tracked by both clips from the frozen current key of one towards the first key
// of the other. Translations stay those of the old key, and other bones keep their last local
// transform.
void CrossFadeStep(AnimatedModel& model, AnimationClip& from, AnimationClip& to) {
    for (uint32_t bone : to.trackBones) {
        if (!HasKeys(from, bone) || !HasKeys(to, bone)) continue;
        const Matrix4& key = from.boneKeys[bone][size_t(from.currentFrame)];
        model.bones[bone].local = BlendedPose(key, key, to.boneKeys[bone][0], model.blendFactor);
    }
    model.blendFactor += model.blendSpeed * model.timeStep;
    if (model.blendFactor > 1) {
        model.blending = false;
        model.blendFactor = 0;
        if (!model.returnToPrevious) {
            model.previousClip = model.currentClip;
            model.currentClip = model.targetClip;
            to.t = 0;
            to.currentFrame = 0;
        }
    }
}

bool ValidClip(const AnimatedModel& model, int32_t index) {
    return index >= 0 && size_t(index) < model.clips.size();
}

}  // namespace

void UpdateAnimatedModel(AnimatedModel& model, float dt) {
    // Kept on the model because RenderAnimatedModel scrolls the texture by the same step.
    model.timeStep = dt;
    if (model.playing && ValidClip(model, model.currentClip)) {
        AnimationClip& current = model.clips[size_t(model.currentClip)];
        if (!model.blending) NormalStep(model, current);
        else if (ValidClip(model, model.targetClip)) CrossFadeStep(model, current, model.clips[size_t(model.targetClip)]);
    }
    PoseBones(model);
    SkinAnimatedModel(model);
}

void PoseBones(AnimatedModel& model) {
    // Playback copies key translations into the local transforms, so the roots are cleared on each
    // pass to leave placement to model.root.
    for (uint32_t root : model.roots) {
        Matrix4& local = model.bones[root].local;
        local[12] = local[13] = local[14] = 0;
    }
    // Each bone once per pass, so names that link a bone below itself cannot loop.
    std::vector<uint8_t> visited(model.bones.size(), 0);
    // Pointers into the bone list hold because it is not resized during the walk, and a parent's
    // world transform is finished before its children are queued.
    std::vector<std::pair<uint32_t, const Matrix4*>> pending;
    for (uint32_t root : model.roots) pending.push_back({root, &model.root});
    while (!pending.empty()) {
        auto [index, parentWorld] = pending.back();
        pending.pop_back();
        if (visited[index]) continue;
        visited[index] = 1;
        Bone& bone = model.bones[index];
        Multiply(*parentWorld, bone.local, bone.world);
        bone.worldPosition = {bone.world[12], bone.world[13], bone.world[14]};
        bone.skinRotation = Multiply(FromMatrix(bone.world), bone.inverseBindRotation);
        for (uint32_t child : bone.children) pending.push_back({child, &bone.world});
    }
}

// Each bone carries the vertex's offset from its bind position, rotated, to its present position.
// A vertex at (0, 12, 0) with its bone bound at (0, 10, 0), now unrotated at (5, 10, 0), lands on
// (5, 12, 0); a weight of 0.5 adds half of that. The reader has already scaled the weights, so
// nothing is divided here.
void SkinAnimatedModel(AnimatedModel& model) {
    // The rotation of each bone as a matrix once, not once per vertex.
    struct BoneSkin {
        Matrix4 rotation;
        Vector3 worldPosition, bindPosition;
    };
    std::vector<BoneSkin> skins(model.bones.size());
    for (size_t b = 0; b < model.bones.size(); ++b) {
        ToMatrix(model.bones[b].skinRotation, skins[b].rotation);
        skins[b].worldPosition = model.bones[b].worldPosition;
        skins[b].bindPosition = model.bones[b].bindPosition;
    }
    for (size_t v = 0; v < model.positions.size(); ++v) {
        Vector3 sum;
        for (int i = 0; i < 3; ++i) {
            const BoneSkin& s = skins[model.boneIndices[v][size_t(i)]];
            sum += model.weights[v][size_t(i)] *
                   (s.worldPosition + TransformVector(s.rotation, model.positions[v] - s.bindPosition));
        }
        model.skinned[v] = sum;
    }
    // Positions and texture coordinates have separate indices, so corners are written out in full:
    // corner 1 of face 2 is entry 7.
    for (size_t f = 0; f < model.faces.size(); ++f) {
        for (size_t k = 0; k < 3; ++k) {
            AnimatedVertex& out = model.drawArray[f * 3 + k];
            const Vector3& p = model.skinned[model.faces[f][k]];
            out.position[0] = p.x;
            out.position[1] = p.y;
            out.position[2] = p.z;
            const auto& uv = model.uvs[model.uvFaces[f][k]];
            out.uv[0] = uv[0];
            out.uv[1] = uv[1];
        }
    }
}
