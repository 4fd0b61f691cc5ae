// The skinned animated model (the fire in the fireplace): its records, the readers of its two
// files, playback, skinning on the CPU and drawing.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "render/bsa_layout.h"
#include "scene/maths.h"

// ---------------------------------------------------------------------------- records
using bsa::kMaxBoneChildren;
using bsa::kMaxBones;
using bsa::kMaxFrames;
using bsa::kMaxRootBones;
using bsa::kMaxTracks;

struct Bone {
    std::string name, parentName;
    Matrix4 local;  // relative to the parent: the rest transform, then the playing pose
    Matrix4 world;
    Vector3 worldPosition;
    Quaternion skinRotation;  // world rotation after the inverse bind rotation
    Vector3 bindPosition;
    Matrix4 inverseBind;
    Quaternion inverseBindRotation;
    std::vector<uint32_t> children;  // indices into the bone list, at most kMaxBoneChildren
};

struct AnimationClip {
    int32_t frameCount = 0;
    std::vector<uint32_t> trackBones;           // bone index of each track
    std::vector<std::vector<Matrix4>> boneKeys;  // per bone index: frameCount keys, or none
    int32_t currentFrame = 0;
    int32_t frameStep = 0;
    float t = 0;
    float speed = 1;
};

// One corner of the draw array: GL reads position at byte 0 and (u, v) at byte 24.
struct AnimatedVertex {
    float position[3] = {0, 0, 0};
    float unused[3] = {0, 0, 0};
    float uv[2] = {0, 0};
};
static_assert(sizeof(AnimatedVertex) == 32);

struct AnimatedModel {
    std::string textureName;  // the file name part only
    uint32_t texture = 0;
    float scrollU = 0, scrollV = 0;
    double scrollTime = 0;  // grows for the whole run: float would stop the flames after days

    std::vector<Vector3> positions;  // rest pose, model space
    std::vector<std::array<float, 3>> weights;
    std::vector<std::array<uint32_t, 3>> boneIndices;  // each below bones.size()
    std::vector<std::array<uint32_t, 3>> faces;        // each below positions.size()
    std::vector<std::array<float, 2>> uvs;
    std::vector<std::array<uint32_t, 3>> uvFaces;  // each below uvs.size()
    std::vector<Vector3> cornerNormals;

    std::vector<Vector3> skinned;
    std::vector<AnimatedVertex> drawArray;  // 3 corners per face

    std::vector<Bone> bones;
    std::vector<uint32_t> roots;
    Matrix4 root;  // rotation: the instance orientation; translation: its position

    std::vector<AnimationClip> clips;
    bool playing = false;
    int32_t currentClip = 0, targetClip = 0, previousClip = 0;
    float speed = 0;
    bool blending = false;
    float blendFactor = 0, blendSpeed = 0;
    bool returnToPrevious = false;
    float timeStep = 0;
};

// ---------------------------------------------------------------------------- files
// The mesh file: texture name, arrays, bones and their hierarchy with the rest pose computed.
// False (and `model` left empty) when the bytes do not hold a whole model within the
// limits, `*failOffset` then saying where the reading stopped.
bool ReadAnimatedMesh(std::span<const uint8_t> bytes, AnimatedModel& model, size_t* failOffset);
// The animation file into a clip for a model of boneCount bones; false (and an empty clip)
// when it is damaged or beyond the limits.
bool ReadAnimationClip(std::span<const uint8_t> bytes, size_t boneCount, AnimationClip& clip,
                       size_t* failOffset);
// Both files of `name` from the asset pack, the texture requested, the log lines written and
// the root placed; a missing or damaged file leaves that part empty. `orientation` is the
// instance's first key rotation.
void LoadAnimatedModel(AnimatedModel& model, std::string_view name, const Matrix4& orientation);
// Playing, cross-fading into clip 0 at the start-up speeds.
void StartAnimatedModel(AnimatedModel& model);

// ---------------------------------------------------------------------------- playback
// One playback step (cross-fade or normal), then posing and skinning.
void UpdateAnimatedModel(AnimatedModel& model, float dt);
// World transforms down from the roots under the model's root transform, and each bone's
// world position and skin rotation.
void PoseBones(AnimatedModel& model);
// World transforms of every bone the roots reach (each once), with `top` above the roots;
// returns the bones reached, parents before children.
std::vector<uint32_t> ComputeWorldTransforms(AnimatedModel& model, const Matrix4& top);
// Skinned positions and the draw array from the posed bones.
void SkinAnimatedModel(AnimatedModel& model);

// ---------------------------------------------------------------------------- drawing
// Places the model at `position`, updates it by dt and draws it.
void DrawAnimatedModel(AnimatedModel& model, Vector3 position, float dt);
// Additive, unlit and with its texture scrolling; see the definition for the state it leaves.
void RenderAnimatedModel(AnimatedModel& model);
