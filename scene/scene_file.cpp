// The room's scene file (the layout: scene/bss_layout.h): five counted tables (objects,
// portals, camera paths, instances, lights) read front to back into records that name their
// textures. Every count and index comes from outside: counts are checked against the bytes
// left before anything is sized by them, float indices are checked before they are
// truncated, and the first record the bytes do not hold whole ends the reading with what
// came before it kept.
#include <array>
#include <string>

#include "scene/scene.h"

namespace {

constexpr std::string_view kTextureFolder = "Textures/";

// One entry slot: the material half of an entry. A range takes its look from the slot its
// material index names, which need not be its own.
struct EntrySlot {
    std::string texture;
    uint8_t twoSided = 0;
    uint8_t hasEnvironment = 0;
    std::string environment;
    uint8_t hasIllumination = 0;
    std::string illumination;
};
constexpr size_t kEntrySlots = kMaxEntries + 1;

Vector3 ReadVector(os::ByteReader& r) {
    const float x = r.F32(), y = r.F32(), z = r.F32();
    return {x, y, z};
}
Quaternion ReadQuaternion(os::ByteReader& r) {
    const float x = r.F32(), y = r.F32(), z = r.F32(), w = r.F32();
    return {x, y, z, w};
}

std::string TextureAsset(const std::string& name) { return std::string(kTextureFolder) + name; }

// Three float indices, each below `limit`.
bool ReadIndexTriple(os::ByteReader& r, size_t limit, std::array<uint32_t, 3>& out) {
    bool ok = true;
    for (uint32_t& index : out) ok = os::FloatToIndex(r.F32(), limit, &index) && ok;
    return ok && !r.Failed();
}

// Reads n triples; the first `used` of them must hold indices below `limit` (the others
// are read over: the object never looks at them).
bool ReadTriples(os::ByteReader& r, uint32_t n, size_t limit, size_t used,
                 std::vector<std::array<uint32_t, 3>>& out, const char* reason) {
    out.assign(n, {0, 0, 0});
    for (size_t i = 0; i < n; ++i) {
        if (!ReadIndexTriple(r, limit, out[i]) && i < used) {
            if (!r.Failed()) r.Fail(reason);
            return false;
        }
    }
    return !r.Failed();
}

void ResolveBatchNames(SurfaceBatch& batch, const EntrySlot& slot) {
    if (slot.texture.size() > 4) {  // the exporter writes "None" for no texture
        batch.diffuseName = TextureAsset(slot.texture);
        batch.twoSided = slot.twoSided;
        batch.additive = slot.texture[0] == 'a' && slot.texture[1] == 'd';
    }
    if (slot.hasEnvironment) {
        batch.environmentName = TextureAsset(slot.environment);
        batch.hasEnvironmentMap = 1;
    }
    if (slot.hasIllumination) {
        batch.illuminationName = TextureAsset(slot.illumination);
        batch.hasIllumination = 1;
    }
}

// One Object. False when the bytes do not hold it whole or its indices lie outside its
// arrays; the reader then says where.
bool ReadObject(os::ByteReader& r, SceneFile& file) {
    auto object = std::make_unique<SceneObject>();
    object->name = r.CountedString();
    object->parentName = r.CountedString();

    const uint32_t entryCount = r.U32();
    if (entryCount > kMaxEntries) ++file.tooLongTables;
    if (!r.CountFits(entryCount, bss::kMinEntryBytes)) return false;
    std::array<EntrySlot, kEntrySlots> slots;  // empty for every object
    // Ranges keep the file's values until the object's corner count is known.
    struct Range {
        SurfaceBatch batch;
        uint32_t firstCorner = 0, cornerCount = 0;
    };
    std::vector<Range> ranges;
    for (uint32_t i = 0; i < entryCount; ++i) {
        EntrySlot slot;
        slot.texture = r.CountedString();
        slot.twoSided = r.U8();
        slot.hasEnvironment = r.U8();
        if (slot.hasEnvironment) slot.environment = r.CountedString();
        slot.hasIllumination = r.U8();
        if (slot.hasIllumination) slot.illumination = r.CountedString();
        const uint32_t firstCorner = r.U32();
        const uint32_t cornerCount = r.U32();
        uint32_t material = r.U32();
        if (r.Failed()) return false;
        if (i >= kMaxEntries) continue;  // past the table: read over, not kept
        slots[i] = std::move(slot);

        Range range{{}, firstCorner, cornerCount};
        if (object->name == "glass") range.batch.glass = object->glass = 1;
        // An index past the count becomes 0; one equal to the count names the empty slot
        // after the last entry.
        if (material > entryCount) material = 0;
        range.batch.materialIndex = int32_t(material);
        if (cornerCount < 1) continue;
        ranges.push_back(std::move(range));
    }
    for (Range& range : ranges) {
        const size_t m = size_t(range.batch.materialIndex);
        if (m < kEntrySlots) ResolveBatchNames(range.batch, slots[m]);
    }

    const uint32_t positionCount = r.U32();
    const uint32_t faceCount = r.U32();
    const uint32_t uvCount = r.U32();
    const uint32_t lightmapUvCount = r.U32();
    const uint32_t uvFaceCount = r.U32();
    const bool hasLightmap = r.U8() != 0;
    if (hasLightmap) object->lightmapName = TextureAsset(r.CountedString());
    if (r.Failed()) return false;
    if (uvFaceCount < faceCount) return r.Fail("fewer uv faces than faces");
    // Every array is records of 12 bytes: test them all before sizing any.
    const uint64_t records = uint64_t(positionCount) + faceCount + uvCount + lightmapUvCount +
                             2 * uint64_t(uvFaceCount) + 3 * uint64_t(faceCount);
    if (!r.CountFits(records, bss::kTripleBytes)) return false;
    const size_t corners = 3 * size_t(faceCount);
    if (file.vertices.size() + corners > size_t(INT32_MAX)) return r.Fail("too many corners");

    std::vector<Vector3> positions(positionCount), uvs(uvCount), lightmapUvs(lightmapUvCount);
    std::vector<std::array<uint32_t, 3>> faces, uvFaces, lightmapUvFaces;
    for (Vector3& p : positions) p = ReadVector(r);
    if (!ReadTriples(r, faceCount, positionCount, faceCount, faces, "face index outside the positions"))
        return false;
    for (Vector3& uv : uvs) uv = ReadVector(r);
    for (Vector3& uv : lightmapUvs) uv = ReadVector(r);
    if (!ReadTriples(r, uvFaceCount, uvCount, faceCount, uvFaces, "uv index outside the uvs")) return false;
    if (!ReadTriples(r, uvFaceCount, lightmapUvCount, hasLightmap ? faceCount : 0, lightmapUvFaces,
                     "lightmap uv index outside the lightmap uvs"))
        return false;
    std::vector<Vector3> normals(corners);
    for (Vector3& n : normals) n = ReadVector(r);
    if (r.Failed()) return false;

    // Bounds, centre and the culling size (the diagonal).
    Vector3 maximum{-999999, -999999, -999999}, minimum{999999, 999999, 999999};
    for (const Vector3& p : positions) {
        if (p.x > maximum.x) maximum.x = p.x;
        if (p.y > maximum.y) maximum.y = p.y;
        if (p.z > maximum.z) maximum.z = p.z;
        if (p.x < minimum.x) minimum.x = p.x;
        if (p.y < minimum.y) minimum.y = p.y;
        if (p.z < minimum.z) minimum.z = p.z;
    }
    object->boundsMax = maximum;
    object->boundsMin = minimum;
    object->size = maximum - minimum;
    object->position = (maximum + minimum) * 0.5f;
    object->cullingSize = Distance(maximum, minimum);
    object->topLevel = object->parentName == "Scene Root";
    object->hasLightmap = hasLightmap;

    // A range outside the object's own corners would draw another object's; it is dropped.
    const size_t base = file.vertices.size();
    for (Range& range : ranges) {
        if (uint64_t(range.firstCorner) + range.cornerCount > corners) {
            ++file.droppedBatches;
            continue;
        }
        SurfaceBatch& batch = range.batch;
        batch.firstVertex = int32_t(base + range.firstCorner);
        batch.vertexCount = int32_t(range.cornerCount);
        if (hasLightmap) {
            batch.hasLightmap = 1;
            batch.lightmapName = object->lightmapName;
        }
        object->batches.push_back(std::move(batch));
    }

    file.vertices.resize(base + corners);
    for (size_t f = 0; f < faceCount; ++f) {
        for (size_t k = 0; k < 3; ++k) {
            SceneVertex& v = file.vertices[base + 3 * f + k];
            v.position = positions[faces[f][k]];
            v.normal = normals[3 * f + k];
            Normalise(v.normal);
            const Vector3 uv = uvs[uvFaces[f][k]];
            v.uv[0] = uv.x;
            v.uv[1] = uv.y;
            if (hasLightmap) {
                const Vector3 lm = lightmapUvs[lightmapUvFaces[f][k]];
                v.lightmapUv[0] = lm.x;
                v.lightmapUv[1] = lm.y;
            }
        }
    }
    file.objects.push_back(std::move(object));
    return true;
}

bool ReadPortal(os::ByteReader& r, SceneFile& file) {
    auto portal = std::make_unique<Portal>();
    portal->ownerName = r.CountedString();
    portal->targetName = r.CountedString();
    const uint32_t vertexCount = r.U32();
    if (!r.CountFits(vertexCount, bss::kTripleBytes)) return false;
    portal->vertices.resize(vertexCount);
    for (Vector3& v : portal->vertices) v = ReadVector(r);
    const uint32_t triangleCount = r.U32();
    if (!r.CountFits(triangleCount, bss::kTripleBytes)) return false;
    portal->triangles.resize(triangleCount);
    bool indicesInside = true;
    for (auto& triangle : portal->triangles)
        indicesInside = ReadIndexTriple(r, vertexCount, triangle) && indicesInside;
    portal->normal = ReadVector(r);
    if (r.Failed()) return false;
    // A portal that cannot be drawn is left out; the file around it is still sound.
    if (vertexCount == 0 || !indicesInside) {
        ++file.droppedPortals;
        return true;
    }
    Vector3 sum;
    for (const Vector3& v : portal->vertices) sum += v;
    portal->centroid = sum * (1.0f / float(vertexCount));
    file.portals.push_back(std::move(portal));
    return true;
}

bool ReadInstance(os::ByteReader& r, SceneFile& file) {
    auto instance = std::make_unique<SceneInstance>();
    instance->name = r.CountedString();
    instance->parentName = r.CountedString();
    instance->kind = int32_t(r.U32());
    instance->startDelay = r.I32();
    const uint32_t keys = r.U32();
    if (!r.CountFits(keys, bss::kInstanceKeyBytes)) return false;
    instance->keyPositions.resize(keys);
    instance->keyRotations.resize(keys);
    for (Vector3& p : instance->keyPositions) p = ReadVector(r);
    for (Quaternion& q : instance->keyRotations) q = ReadQuaternion(r);
    if (r.Failed()) return false;
    instance->keyCount = int32_t(keys);
    const size_t blank = instance->name.find(' ');
    instance->shortName = blank == std::string::npos ? instance->name : instance->name.substr(blank + 1);
    if (keys > 0) {
        instance->keyPosition0 = instance->currentPosition = instance->keyPositions[0];
        instance->orientation = instance->keyRotations[0];
    }
    file.instances.push_back(std::move(instance));
    return true;
}

bool ReadLight(os::ByteReader& r, SceneFile& file) {
    auto light = std::make_unique<SceneLight>();
    const Vector3 position = ReadVector(r);
    light->colour = ReadVector(r);
    light->reach = r.F32();
    light->spare = r.F32();
    light->intensity = r.F32();
    light->attenuationDistance = r.F32();
    const uint32_t includeCount = r.U32();
    if (includeCount > kMaxIncludeNames) ++file.tooLongTables;
    if (!r.CountFits(includeCount, 4)) return false;
    for (uint32_t i = 0; i < includeCount; ++i) {
        std::string name = r.CountedString();
        if (i < kMaxIncludeNames) light->includeNames.push_back(std::move(name));
    }
    if (r.Failed()) return false;
    light->position[0] = position.x;
    light->position[1] = position.y;
    light->position[2] = position.z;
    light->position[3] = 1;
    const float k = light->intensity;
    const Vector3 c = light->colour;
    const float ambient[4] = {1.6f, 1.6f, 1.6f, 1}, colour[4] = {c.x, c.y, c.z, 1};
    for (int i = 0; i < 4; ++i) {
        light->ambient[i] = ambient[i] * k;
        light->diffuse[i] = colour[i] * k;
        light->specular[i] = colour[i] * k;
    }
    file.lights.push_back(std::move(light));
    return true;
}

// Reads one counted table; false once a record is not whole.
template <typename ReadOne>
bool ReadTable(os::ByteReader& r, size_t minRecordBytes, ReadOne readOne) {
    const uint32_t count = r.U32();
    if (!r.CountFits(count, minRecordBytes)) return false;
    for (uint32_t i = 0; i < count; ++i)
        if (!readOne()) return false;
    return true;
}

}  // namespace

SceneFile ReadSceneFile(std::span<const uint8_t> bytes) {
    SceneFile file;
    if (bytes.empty()) return file;
    os::ByteReader r(bytes);
    const bool whole =
        ReadTable(r, bss::kMinObjectBytes, [&] { return ReadObject(r, file); }) &&
        ReadTable(r, bss::kMinPortalBytes, [&] { return ReadPortal(r, file); }) &&
        ReadTable(r, bss::kMinCameraBytes, [&] {
            Camera camera;
            if (!ReadCameraPath(r, camera)) return false;
            file.cameras.push_back(std::move(camera));
            return true;
        }) &&
        ReadTable(r, bss::kMinInstanceBytes, [&] { return ReadInstance(r, file); }) &&
        ReadTable(r, bss::kMinLightBytes, [&] { return ReadLight(r, file); });
    if (!whole) {
        file.damaged = true;
        file.damageOffset = r.FailOffset();
        file.damageReason = r.FailReason() ? r.FailReason() : "damaged";
    }
    return file;
}
