// The animated model's mesh and clip readers (the layout: render/bsa_layout.h).
#include <cmath>

#include "os/byte_reader.h"
#include "render/animated_model.h"

namespace {

// A 12-float transform: the images of the X, Y and Z axes, then the translation.
Matrix4 ReadTransform(os::ByteReader& r) {
    Matrix4 m;
    for (int column = 0; column < 4; ++column)
        for (int row = 0; row < 3; ++row) m[column * 4 + row] = r.F32();
    return m;
}

Vector3 ReadVector(os::ByteReader& r) {
    const float x = r.F32(), y = r.F32();
    return {x, y, r.F32()};
}

// Three whole numbers stored as floats, each an index below `limit`.
bool ReadIndexTriple(os::ByteReader& r, size_t limit, std::array<uint32_t, 3>& out) {
    bool ok = true;
    for (uint32_t& index : out) ok = os::FloatToIndex(r.F32(), limit, &index) && ok;
    return ok || r.Fail("index out of range");
}

// A signed count that must be neither negative nor more than `limit`.
bool ReadCount(os::ByteReader& r, size_t limit, size_t& out) {
    const int32_t n = r.I32();
    if (n < 0 || size_t(n) > limit) return r.Fail("count out of range");
    out = size_t(n);
    return !r.Failed();
}

// Rest pose: world transforms down from each root with the identity above them.
void ComputeRestPose(AnimatedModel& model) {
    for (uint32_t index : ComputeWorldTransforms(model, kIdentityMatrix)) {
        Bone& bone = model.bones[index];
        bone.worldPosition = bone.bindPosition = {bone.world[12], bone.world[13], bone.world[14]};
        Inverse(bone.world, bone.inverseBind);
        bone.inverseBindRotation = FromMatrix(bone.inverseBind);
    }
}

}  // namespace

bool ReadAnimatedMesh(std::span<const uint8_t> bytes, AnimatedModel& model, size_t* failOffset) {
    os::ByteReader r(bytes);
    AnimatedModel m;
    m.textureName = r.CountedString();
    m.scrollU = r.F32();
    m.scrollV = r.F32();
    size_t vertexCount = 0, uvCount = 0, faceCount = 0, unused = 0;
    ReadCount(r, SIZE_MAX, vertexCount);
    ReadCount(r, SIZE_MAX, unused);  // a second triangle count, not used
    ReadCount(r, SIZE_MAX, uvCount);
    ReadCount(r, SIZE_MAX, faceCount);
    r.Skip(bsa::kUnusedHeaderBytes);
    // Nothing is allocated for arrays that the bytes left cannot hold.
    if (!(r.CountFits(vertexCount, bsa::kVertexBytes) && r.CountFits(uvCount, bsa::kUvBytes) &&
          r.CountFits(faceCount, bsa::kFaceBytes)))
        vertexCount = uvCount = faceCount = 0;
    m.positions.resize(vertexCount);
    for (Vector3& p : m.positions) p = ReadVector(r);
    m.weights.resize(vertexCount);
    for (auto& w : m.weights) {
        for (float& v : w) v = r.F32();
        const float sum = w[0] + w[1] + w[2];
        if (sum != 0 && std::isfinite(sum))
            for (float& v : w) v /= sum;
    }
    // Bone indices are checked once the bone count is known.
    std::vector<float> boneIndexValues(vertexCount * 3);
    for (float& v : boneIndexValues) v = r.F32();
    m.faces.resize(faceCount);
    for (auto& f : m.faces) ReadIndexTriple(r, vertexCount, f);
    m.uvs.resize(uvCount);
    for (auto& uv : m.uvs) {
        uv = {r.F32(), r.F32()};
        r.F32();
    }
    m.uvFaces.resize(faceCount);
    for (auto& f : m.uvFaces) ReadIndexTriple(r, uvCount, f);
    m.cornerNormals.resize(faceCount * 3);
    for (Vector3& n : m.cornerNormals) n = ReadVector(r);

    size_t boneCount = 0;
    ReadCount(r, kMaxBones, boneCount);
    m.bones.resize(r.Failed() ? 0 : boneCount);
    for (Bone& bone : m.bones) {
        bone.local = ReadTransform(r);
        bone.name = r.CountedString();
        bone.parentName = r.CountedString();
    }
    m.boneIndices.resize(vertexCount);
    for (size_t i = 0; i < boneIndexValues.size() && !r.Failed(); ++i)
        if (!os::FloatToIndex(boneIndexValues[i], boneCount, &m.boneIndices[i / 3][i % 3]))
            r.Fail("bone index out of range");

    // The hierarchy by names: "Scene Root" exactly marks a root.
    for (uint32_t i = 0; i < m.bones.size() && !r.Failed(); ++i) {
        if (m.bones[i].parentName == "Scene Root") {
            if (m.roots.size() == kMaxRootBones) r.Fail("too many root bones");
            m.roots.push_back(i);
        }
        for (Bone& parent : m.bones) {
            if (parent.name != m.bones[i].parentName) continue;
            if (parent.children.size() == kMaxBoneChildren) r.Fail("too many child bones");
            parent.children.push_back(i);
        }
    }
    if (r.Failed()) {
        if (failOffset) *failOffset = r.FailOffset();
        model = AnimatedModel{};
        return false;
    }
    ComputeRestPose(m);
    m.skinned.resize(m.positions.size());
    m.drawArray.resize(m.faces.size() * 3);
    model = std::move(m);
    return true;
}

bool ReadAnimationClip(std::span<const uint8_t> bytes, size_t boneCount, AnimationClip& clip,
                       size_t* failOffset) {
    os::ByteReader r(bytes);
    AnimationClip c;
    r.I32();  // the bone count again, not used
    size_t frames = 0, tracks = 0;
    ReadCount(r, kMaxFrames, frames);
    ReadCount(r, kMaxTracks, tracks);
    if (r.CountFits(tracks, 4 + frames * bsa::kTransformBytes)) {
        c.frameCount = int32_t(frames);
        c.boneKeys.resize(boneCount);
        for (size_t t = 0; t < tracks && !r.Failed(); ++t) {
            const int32_t bone = r.I32();
            if (bone < 0 || size_t(bone) >= boneCount) {
                r.Fail("track bone out of range");
                break;
            }
            c.trackBones.push_back(uint32_t(bone));
            std::vector<Matrix4>& keys = c.boneKeys[size_t(bone)];
            keys.resize(frames);
            for (Matrix4& key : keys) key = ReadTransform(r);
        }
    }
    if (r.Failed()) {
        if (failOffset) *failOffset = r.FailOffset();
        clip = AnimationClip{};
        return false;
    }
    clip = std::move(c);
    return true;
}

