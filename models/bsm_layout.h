// The BSM static model file as it lies on disk: little-endian, packed, strings counted (a u32
// length, then the bytes with no terminator). The one definition of its records, sizes and
// limits, shared by the reader (models/bsm_reader.cpp), the content generator's writer and
// the tests' encoders.
//
//   u32 meshCount, then per mesh:
//     string texture, f32 scrollU, f32 scrollV,
//     u8 hasEnvironment [string environment], u8 hasIllumination [string illumination],
//     string name, string parent ("Scene Root" for a top mesh),
//     u32 positionCount, u32 faceCount, u32 textureVertexCount, u32 textureFaceCount,
//     f32x3 pivot,
//     positions, faces, texture vertices (u, v, w), texture faces: 12-byte records each,
//     faces holding three float indices;
//     one f32x3 normal per face corner (3 * faceCount)
//   u32 attachmentCount, then per attachment:
//     f32x3 offset, string name, string parent, f32x4 rotation (x, y, z, w), u32 kind
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "os/byte_writer.h"

namespace bsm {

using Float3 = std::array<float, 3>;
using Float4 = std::array<float, 4>;

inline constexpr size_t kTripleBytes = 12;  // a vector, a texture vertex or a face
// The least a mesh is taken to need before its count is trusted: five empty strings (both
// optional names counted), the two flags and the fixed fields.
inline constexpr size_t kMinMeshBytes = 5 * 4 + 2 + 2 * 4 + 4 * 4 + kTripleBytes;
// The least an attachment can take: its fixed fields and two empty strings.
inline constexpr size_t kMinAttachmentBytes = kTripleBytes + 2 * 4 + 4 * 4 + 4;
inline constexpr uint32_t kEmitterAttachment = 2;  // kind: spawns the emitters it names
static_assert(kMinMeshBytes == 58 && kMinAttachmentBytes == 40);

struct Mesh {
    std::string texture;
    float scrollU = 0, scrollV = 0;
    std::string environment, illumination;  // empty: flag 0, no string
    std::string name, parent;
    Float3 pivot{};
    std::vector<Float3> positions, faces, textureVertices, textureFaces;
    std::vector<Float3> normals;  // one per face corner
};

struct Attachment {
    Float3 offset{};
    std::string name, parent;
    Float4 rotation{0, 0, 0, 1};
    uint32_t kind = kEmitterAttachment;
};

struct File {
    std::vector<Mesh> meshes;
    std::vector<Attachment> attachments;
};

// The counts written are the arrays' sizes.
inline std::vector<uint8_t> Encode(const File& file) {
    os::ByteWriter w;
    w.U32(uint32_t(file.meshes.size()));
    for (const Mesh& m : file.meshes) {
        w.CountedString(m.texture);
        w.F32(m.scrollU);
        w.F32(m.scrollV);
        w.U8(!m.environment.empty());
        if (!m.environment.empty()) w.CountedString(m.environment);
        w.U8(!m.illumination.empty());
        if (!m.illumination.empty()) w.CountedString(m.illumination);
        w.CountedString(m.name);
        w.CountedString(m.parent);
        w.U32(uint32_t(m.positions.size()));
        w.U32(uint32_t(m.faces.size()));
        w.U32(uint32_t(m.textureVertices.size()));
        w.U32(uint32_t(m.textureFaces.size()));
        w.F32s(m.pivot);
        w.F32s(m.positions);
        w.F32s(m.faces);
        w.F32s(m.textureVertices);
        w.F32s(m.textureFaces);
        w.F32s(m.normals);
    }
    w.U32(uint32_t(file.attachments.size()));
    for (const Attachment& a : file.attachments) {
        w.F32s(a.offset);
        w.CountedString(a.name);
        w.CountedString(a.parent);
        w.F32s(a.rotation);
        w.U32(a.kind);
    }
    return std::move(w.bytes);
}

}  // namespace bsm
