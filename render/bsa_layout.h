// The animated model's two files (the BSA mesh and its animation clip) as they lie on disk:
// little-endian, packed, strings counted (a u32 length, then the bytes with no terminator).
// The one definition of their records, sizes and limits, shared by the reader
// (render/animated_model_file.cpp), the content generator's writer and the tests' encoders.
//
// Mesh:
//   string texture, f32 scrollU, f32 scrollV,
//   i32 vertexCount, i32 triangleCount (not read), i32 uvCount, i32 faceCount, 12 bytes unused,
//   per vertex: f32x3 positions, then f32x3 bone weights, then f32x3 bone indices (floats);
//   faceCount faces (three float indices), uvCount uvs (u, v, w), faceCount uv faces,
//   one f32x3 normal per face corner (3 * faceCount),
//   i32 boneCount, per bone: a transform, string name, string parent ("Scene Root": a root)
// Clip:
//   i32 boneCount (not read), i32 frameCount, i32 trackCount,
//   per track: i32 bone, frameCount transforms
// A transform is 12 f32: the images of the X, Y and Z axes, then the translation.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "os/byte_writer.h"

namespace bsa {

using Float3 = std::array<float, 3>;
using Transform = std::array<float, 12>;

inline constexpr size_t kUnusedHeaderBytes = 12;
inline constexpr size_t kVertexBytes = 3 * 12;  // position, weights, bone indices
inline constexpr size_t kUvBytes = 12;
inline constexpr size_t kFaceBytes = 12 + 12 + 3 * 12;  // face, uv face, three normals
inline constexpr size_t kTransformBytes = 12 * 4;
inline constexpr size_t kMaxBones = 40;
inline constexpr size_t kMaxBoneChildren = 41;
inline constexpr size_t kMaxRootBones = 11;
inline constexpr size_t kMaxTracks = 60;
inline constexpr size_t kMaxFrames = 500;

struct Bone {
    Transform rest{};
    std::string name, parent;
};

struct Mesh {
    std::string texture;
    float scrollU = 0, scrollV = 0;
    std::vector<Float3> positions, weights, boneIndices;  // one of each per vertex
    std::vector<Float3> faces, uvs, uvFaces;  // uvs as (u, v, w)
    std::vector<Float3> cornerNormals;
    std::vector<Bone> bones;
};

struct Track {
    int32_t bone = 0;
    std::vector<Transform> keys;  // one per frame
};

struct Clip {
    int32_t boneCount = 0;
    int32_t frameCount = 0;
    std::vector<Track> tracks;
};

inline std::vector<uint8_t> Encode(const Mesh& m) {
    os::ByteWriter w;
    w.CountedString(m.texture);
    w.F32(m.scrollU);
    w.F32(m.scrollV);
    w.I32(int32_t(m.positions.size()));
    w.I32(int32_t(m.faces.size()));
    w.I32(int32_t(m.uvs.size()));
    w.I32(int32_t(m.faces.size()));
    for (size_t i = 0; i < kUnusedHeaderBytes; ++i) w.U8(0);
    w.F32s(m.positions);
    w.F32s(m.weights);
    w.F32s(m.boneIndices);
    w.F32s(m.faces);
    w.F32s(m.uvs);
    w.F32s(m.uvFaces);
    w.F32s(m.cornerNormals);
    w.I32(int32_t(m.bones.size()));
    for (const Bone& b : m.bones) {
        w.F32s(b.rest);
        w.CountedString(b.name);
        w.CountedString(b.parent);
    }
    return std::move(w.bytes);
}

inline std::vector<uint8_t> Encode(const Clip& c) {
    os::ByteWriter w;
    w.I32(c.boneCount);
    w.I32(c.frameCount);
    w.I32(int32_t(c.tracks.size()));
    for (const Track& t : c.tracks) {
        w.I32(t.bone);
        w.F32s(t.keys);
    }
    return std::move(w.bytes);
}

}  // namespace bsa
