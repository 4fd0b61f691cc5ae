// The room's records turned into the files the saver reads: the layouts themselves are
// defined beside their readers.
#include <algorithm>
#include <cstring>
#include <numeric>
#include <stdexcept>
#include <tuple>

#include "content/room/room.h"
#include "effects/particle_layout.h"
#include "models/bsm_layout.h"
#include "os/byte_reader.h"
#include "render/bsa_layout.h"
#include "scene/bss_layout.h"

namespace content::room {

namespace {

// Collects distinct values and hands out their indices, so shared corners are stored once.
template <typename Key>
struct Indexer {
    // Keys compare by exact value, so corners merge only when every component is equal; nearly
    // equal ones stay separate entries.
    std::map<Key, uint32_t> index;
    std::vector<Key> values;
    uint32_t Get(const Key& k) {
        // The candidate index is the size of values before the push, which keeps index and values
        // in step: keys A, B, A return 0, 1, 0 and leave two values.
        auto [it, added] = index.try_emplace(k, uint32_t(values.size()));
        if (added) values.push_back(k);
        return it->second;
    }
};
using Key3 = std::tuple<float, float, float>;
using Float3 = std::array<float, 3>;

Float3 F3(V3 v) { return {v.x, v.y, v.z}; }
std::array<float, 4> F4(Quat q) { return {q.x, q.y, q.z, q.w}; }
// Keeps the order of first appearance, because the indices handed out by Get are positions in that
// order.
std::vector<Float3> Values(const Indexer<Key3>& indexer) {
    std::vector<Float3> out;
    for (const auto& [x, y, z] : indexer.values) out.push_back({x, y, z});
    return out;
}

// Every name goes through here: the readers keep no more than this of a string.
const std::string& Checked(const std::string& s) {
    // An overlong string stops the export instead of being cut. The result refers to the argument
    // itself, so with a temporary it is good only until the end of the full expression.
    if (s.size() > os::ByteReader::kMaxStringBytes) throw std::length_error("string too long for the readers");
    return s;
}

// Sorts the triangles by material, gives each material one range of corners, then writes faces,
// UVs and normals in that same sorted order. Throws on input that can't be expressed this way,
// rather than returning a partial object.
bss::Object SceneObject(const RoomObject& o) {
    const Mesh& m = o.mesh;
    size_t F = m.TriangleCount();
    // Ranges must be contiguous per material: order the triangles by material.
    std::vector<size_t> order(F);
    std::iota(order.begin(), order.end(), size_t(0));
    // The sort is stable, so triangles sharing a material keep their order from the mesh and the
    // output is repeatable.
    std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) { return m.material[a] < m.material[b]; });

    bss::Object out;
    out.name = Checked(o.name);
    out.parent = Checked(o.parent);
    uint32_t entries = uint32_t(o.materials.size());
    if (entries == 0 || entries > bss::kMaxEntries) throw std::runtime_error("bad entry count for " + o.name);
    uint32_t first = 0;
    for (uint32_t e = 0; e < entries; ++e) {
        const Material& mat = o.materials[e];
        // Ranges count corners, not triangles. With triangle materials 1, 0, 1 the order becomes
        // 1, 0, 2: entry 0 gets first 0, count 3, and entry 1 gets first 3, count 6.
        uint32_t count = 0;
        for (size_t f : order)
            if (m.material[f] == int(e)) count += 3;
        // A material without triangles still gets its entry, with an empty range at 0, so entry
        // numbers keep matching material numbers. For a backdrop the last field is the entry
        // count, one past any real entry index.
        out.entries.push_back({Checked(mat.texture.empty() ? "None" : mat.texture), mat.twoSided,
                               Checked(mat.env), Checked(mat.illum), count ? first : 0, count,
                               o.backdrop ? entries : e});
        first += count;
    }
    // A triangle whose material is negative or past the last entry is counted by no entry, so the
    // sum falls short of three corners per triangle.
    if (first != 3 * F) throw std::runtime_error("triangle with an unknown material in " + o.name);

    Indexer<Key3> pos, uv, lm;
    bool lightmapped = o.hasLightmap && m.lm.size() == m.corners.size();
    if (o.hasLightmap && !lightmapped) throw std::runtime_error("lightmap not packed for " + o.name);
    if (lightmapped && o.lightmapName.empty()) throw std::runtime_error("lightmap without a name for " + o.name);
    // Without a lightmap every corner uses index 0, so one dummy coordinate must exist for it to
    // point at.
    if (!lightmapped) lm.Get({0.0f, 0.0f, 0.0f});
    for (size_t f : order) {
        Float3 pf, tf, lf;
        for (int k = 0; k < 3; ++k) {
            const Corner& c = m.corners[3 * f + k];
            // Indices are stored as floats, which hold whole numbers exactly up to 16777216.
            pf[k] = float(pos.Get({c.p.x, c.p.y, c.p.z}));
            // The third component is always zero; it lets UVs share the three-part key used for
            // positions.
            tf[k] = float(uv.Get({c.u, c.v, 0.0f}));
            lf[k] = float(lightmapped ? lm.Get({m.lm[3 * f + k][0], m.lm[3 * f + k][1], 0.0f}) : 0);
        }
        out.faces.push_back(pf);
        out.uvFaces.push_back(tf);
        out.lightmapUvFaces.push_back(lf);
    }
    if (lightmapped) out.lightmap = Checked(o.lightmapName);
    out.positions = Values(pos);
    out.uvs = Values(uv);
    out.lightmapUvs = Values(lm);
    // Normals aren't indexed: there is one per corner, and they must follow the sorted order so
    // that normal 3 * i + k belongs to corner k of written face i.
    for (size_t f : order)
        for (int k = 0; k < 3; ++k) out.normals.push_back(F3(m.corners[3 * f + k].n));
    return out;
}

}  // namespace

std::vector<uint8_t> EncodeScene(const RoomScene& scene) {
    bss::File file;
    for (const RoomObject& o : scene.objects) file.objects.push_back(SceneObject(o));
    // No portals: one room, nothing to see through.
    for (const auto& path : scene.cameras) {
        bss::CameraPath& out = file.cameras.emplace_back();
        for (const CameraKey& k : path) {
            // The three lists grow together, so one index picks the position, rotation and field
            // of view of the same key.
            out.positions.push_back(F3(k.position));
            out.rotations.push_back(F4(k.rotation));
            out.fieldsOfView.push_back(k.fov);
        }
    }
    for (const Instance& in : scene.instances) {
        // The instance doesn't move: its one position and rotation are repeated for each of its
        // keys.
        file.instances.push_back({Checked(in.name), Checked(in.parent), in.kind, in.startDelay,
                                  std::vector<Float3>(in.keys, F3(in.position)),
                                  std::vector<std::array<float, 4>>(in.keys, F4(in.rotation))});
    }
    for (const Light& l : scene.lights) {
        if (l.includes.size() > bss::kMaxIncludeNames) throw std::runtime_error("too many include names");
        bss::Light& out = file.lights.emplace_back();
        out.position = F3(l.position);
        out.colour = F3(l.colour);
        out.reach = l.reach;
        out.spare = l.spare;
        out.intensity = l.intensity;
        out.attenuation = l.attenuation;
        for (const std::string& name : l.includes) out.includes.push_back(Checked(name));
    }
    return bss::Encode(file);
}

// Triangles stay in mesh order here, since each mesh carries a single texture and needs no
// material ranges.
std::vector<uint8_t> EncodeModel(const Model& model) {
    bsm::File file;
    for (const ModelMesh& mm : model.meshes) {
        const Mesh& m = mm.mesh;
        bsm::Mesh& out = file.meshes.emplace_back();
        out.texture = Checked(mm.texture);
        out.scrollU = mm.scrollU;
        out.scrollV = mm.scrollV;
        out.environment = Checked(mm.env);
        out.illumination = Checked(mm.illum);
        out.name = Checked(mm.name);
        out.parent = Checked(mm.parent);
        out.pivot = F3(mm.pivot);
        // Fresh indexers per mesh make its face indices start again at 0, relative to its own
        // vertex lists.
        Indexer<Key3> pos, uv;
        for (size_t f = 0; f < m.TriangleCount(); ++f) {
            Float3 pf, tf;
            for (int k = 0; k < 3; ++k) {
                const Corner& c = m.corners[3 * f + k];
                pf[k] = float(pos.Get({c.p.x, c.p.y, c.p.z}));
                tf[k] = float(uv.Get({c.u, c.v, 0.0f}));
            }
            out.faces.push_back(pf);
            out.textureFaces.push_back(tf);
        }
        out.positions = Values(pos);
        out.textureVertices = Values(uv);
        // Faces were not reordered, so the corners' own order already matches them.
        for (const Corner& c : m.corners) out.normals.push_back(F3(c.n));
    }
    for (const Attachment& a : model.attachments) {
        file.attachments.push_back({F3(a.offset), Checked(a.name), Checked(a.parent), F4(a.rotation),
                                    bsm::kEmitterAttachment});
    }
    return bsm::Encode(file);
}

namespace {

Float3 Indices(const std::array<int, 3>& f) { return {float(f[0]), float(f[1]), float(f[2])}; }

}  // namespace

// The model arrives with its positions, UVs and faces already indexed, so the lists are copied in
// order without merging; reordering one would break the indices into it.
std::vector<uint8_t> EncodeAnimatedMesh(const AnimatedModel& a) {
    bsa::Mesh mesh;
    mesh.texture = Checked(a.texture);
    mesh.scrollU = a.scrollU;
    mesh.scrollV = a.scrollV;
    for (V3 p : a.positions) mesh.positions.push_back(F3(p));
    mesh.weights = a.weights;
    mesh.boneIndices = a.boneIndex;
    for (const auto& f : a.faces) mesh.faces.push_back(Indices(f));
    for (const auto& t : a.uvs) mesh.uvs.push_back({t[0], t[1], 0});
    for (const auto& f : a.uvFaces) mesh.uvFaces.push_back(Indices(f));
    for (V3 n : a.cornerNormals) mesh.cornerNormals.push_back(F3(n));
    for (const Bone& b : a.bones) mesh.bones.push_back({b.rest, Checked(b.name), Checked(b.parent)});
    return bsa::Encode(mesh);
}

std::vector<uint8_t> EncodeAnimation(const AnimatedModel& a) {
    bsa::Clip clip;
    clip.boneCount = int32_t(a.bones.size());
    clip.frameCount = a.frames;
    // A track is numbered by its place in a.tracks, while the bone count above comes from a.bones.
    for (size_t b = 0; b < a.tracks.size(); ++b) clip.tracks.push_back({int32_t(b), a.tracks[b]});
    return bsa::Encode(clip);
}

std::vector<uint8_t> EncodeParticles(const ParticleDefinition& def) {
    // Called only for its length check; the emitters themselves are encoded unchanged below.
    for (const ParticleEmitter& e : def.emitters) Checked(e.sprite);
    return particle_file::Encode(def.emitters);
}

}  // namespace content::room
