// The BSS scene file as it lies on disk: little-endian, packed, strings counted (a u32 length,
// then the bytes with no terminator). The one definition of its records, sizes and limits,
// shared by the reader (scene/scene_file.cpp, the camera paths in scene/camera.cpp), the
// content generator's writer and the tests' encoders.
//
// Five counted tables, each a u32 count and its records, in this order:
//   objects:   string name, string parent ("Scene Root" for a room),
//              u32 entryCount, per entry: string texture ("None": untextured), u8 twoSided,
//                u8 hasEnvironment [string], u8 hasIllumination [string],
//                u32 firstCorner, u32 cornerCount, u32 material (the entry whose look it takes),
//              u32 positionCount, u32 faceCount, u32 uvCount, u32 lightmapUvCount,
//              u32 uvFaceCount, u8 hasLightmap [string lightmap],
//              positions, faces, uvs, lightmap uvs, uv faces, lightmap uv faces: 12-byte
//              records each (faces hold three float indices; both uv-face arrays have
//              uvFaceCount records), then one f32x3 normal per face corner (3 * faceCount)
//   portals:   string owner, string target, u32 vertexCount, vertices,
//              u32 triangleCount, triangles (float indices), f32x3 normal
//   cameras:   u32 keyCount, then keyCount f32x3 positions, f32x4 rotations, f32 fields of view
//   instances: string name, string parent, u32 kind, i32 startDelay, u32 keyCount,
//              keyCount f32x3 positions, then keyCount f32x4 rotations (x, y, z, w)
//   lights:    f32x3 position, f32x3 colour, f32 reach, f32 spare, f32 intensity,
//              f32 attenuation distance, u32 includeCount, includeCount strings
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "os/byte_writer.h"

namespace bss {

using Float3 = std::array<float, 3>;
using Float4 = std::array<float, 4>;

inline constexpr size_t kTripleBytes = 12;  // a vector, a uv or a face of float indices
inline constexpr size_t kMaxEntries = 319;  // entry slots are 320; the last stays empty
inline constexpr size_t kMaxIncludeNames = 39;

// Smallest size of each record, so that a count can be tested before the loop.
inline constexpr size_t kMinObjectBytes = 4 + 4 + 4 + 5 * 4 + 1;
inline constexpr size_t kMinEntryBytes = 4 + 3 + 3 * 4;
inline constexpr size_t kMinPortalBytes = 4 + 4 + 4 + 4 + kTripleBytes;
inline constexpr size_t kMinCameraBytes = 4;
inline constexpr size_t kCameraKeyBytes = 12 + 16 + 4;
inline constexpr size_t kMinInstanceBytes = 4 + 4 + 4 + 4 + 4;
inline constexpr size_t kInstanceKeyBytes = 12 + 16;
inline constexpr size_t kMinLightBytes = 12 + 12 + 4 * 4 + 4;

struct Entry {
    std::string texture;
    uint8_t twoSided = 0;
    std::string environment, illumination;  // empty: flag 0, no string
    uint32_t firstCorner = 0, cornerCount = 0, material = 0;
};

struct Object {
    std::string name, parent;
    std::vector<Entry> entries;
    std::vector<Float3> positions, faces, uvs, lightmapUvs, uvFaces, lightmapUvFaces;
    std::optional<uint32_t> uvFaceCount;  // written instead of uvFaces' size when set
    std::string lightmap;  // empty: flag 0, no string
    std::vector<Float3> normals;  // one per face corner
};

struct Portal {
    std::string owner, target;
    std::vector<Float3> vertices, triangles;
    Float3 normal{};
};

struct CameraPath {
    std::vector<Float3> positions;
    std::vector<Float4> rotations;
    std::vector<float> fieldsOfView;  // its size is the key count
};

struct Instance {
    std::string name, parent;
    uint32_t kind = 0;
    int32_t startDelay = 0;
    std::vector<Float3> positions;  // its size is the key count
    std::vector<Float4> rotations;
};

struct Light {
    Float3 position{}, colour{};
    float reach = 0, spare = 0, intensity = 0, attenuation = 0;
    std::vector<std::string> includes;
};

struct File {
    std::vector<Object> objects;
    std::vector<Portal> portals;
    std::vector<CameraPath> cameras;
    std::vector<Instance> instances;
    std::vector<Light> lights;
};

// The counts written are the arrays' sizes (but for an object's uvFaceCount when given).
inline std::vector<uint8_t> Encode(const File& file) {
    os::ByteWriter w;
    w.U32(uint32_t(file.objects.size()));
    for (const Object& o : file.objects) {
        w.CountedString(o.name);
        w.CountedString(o.parent);
        w.U32(uint32_t(o.entries.size()));
        for (const Entry& e : o.entries) {
            w.CountedString(e.texture);
            w.U8(e.twoSided);
            w.U8(!e.environment.empty());
            if (!e.environment.empty()) w.CountedString(e.environment);
            w.U8(!e.illumination.empty());
            if (!e.illumination.empty()) w.CountedString(e.illumination);
            w.U32(e.firstCorner);
            w.U32(e.cornerCount);
            w.U32(e.material);
        }
        w.U32(uint32_t(o.positions.size()));
        w.U32(uint32_t(o.faces.size()));
        w.U32(uint32_t(o.uvs.size()));
        w.U32(uint32_t(o.lightmapUvs.size()));
        w.U32(o.uvFaceCount.value_or(uint32_t(o.uvFaces.size())));
        w.U8(!o.lightmap.empty());
        if (!o.lightmap.empty()) w.CountedString(o.lightmap);
        w.F32s(o.positions);
        w.F32s(o.faces);
        w.F32s(o.uvs);
        w.F32s(o.lightmapUvs);
        w.F32s(o.uvFaces);
        w.F32s(o.lightmapUvFaces);
        w.F32s(o.normals);
    }
    w.U32(uint32_t(file.portals.size()));
    for (const Portal& p : file.portals) {
        w.CountedString(p.owner);
        w.CountedString(p.target);
        w.U32(uint32_t(p.vertices.size()));
        w.F32s(p.vertices);
        w.U32(uint32_t(p.triangles.size()));
        w.F32s(p.triangles);
        w.F32s(p.normal);
    }
    w.U32(uint32_t(file.cameras.size()));
    for (const CameraPath& c : file.cameras) {
        w.U32(uint32_t(c.fieldsOfView.size()));
        w.F32s(c.positions);
        w.F32s(c.rotations);
        for (float fov : c.fieldsOfView) w.F32(fov);
    }
    w.U32(uint32_t(file.instances.size()));
    for (const Instance& in : file.instances) {
        w.CountedString(in.name);
        w.CountedString(in.parent);
        w.U32(in.kind);
        w.I32(in.startDelay);
        w.U32(uint32_t(in.positions.size()));
        w.F32s(in.positions);
        w.F32s(in.rotations);
    }
    w.U32(uint32_t(file.lights.size()));
    for (const Light& l : file.lights) {
        w.F32s(l.position);
        w.F32s(l.colour);
        for (float v : {l.reach, l.spare, l.intensity, l.attenuation}) w.F32(v);
        w.U32(uint32_t(l.includes.size()));
        for (const std::string& s : l.includes) w.CountedString(s);
    }
    return std::move(w.bytes);
}

}  // namespace bss
