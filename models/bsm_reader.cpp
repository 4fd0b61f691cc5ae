// The BSM static model reader (the layout: models/bsm_layout.h): bytes to a Model holding
// texture names, with no GL. Every count and index in the file is checked against what the
// file holds; a file that does not fit its own counts is rejected whole, so a model is either
// complete or empty.
#include <algorithm>
#include <cstdio>

#include "models/bsm_layout.h"
#include "models/models.h"
#include "os/byte_reader.h"

namespace {

// Bounds start inverted, lo at +999999 and hi at -999999, so the first vertex inside that range
// replaces both. With no vertices they stay inverted, and the size comes out as -3999996 on each
// axis.
constexpr float kBoundsStart = 999999.0f;

Vector3 ReadVector(os::ByteReader& in) {
    const float x = in.F32(), y = in.F32(), z = in.F32();
    return {x, y, z};
}

// Three float indices below `limit`, truncated.
bool ReadTriple(os::ByteReader& in, size_t limit, uint32_t out[3]) {
    bool ok = true;
    // The read stands left of the && so all three floats are consumed even after a bad one.
    for (int k = 0; k < 3; ++k) ok = os::FloatToIndex(in.F32(), limit, &out[k]) && ok;
    return ok || in.Fail("index past its array");
}

// Reads one mesh record in strict file order and widens lo and hi, which the caller shares between
// all meshes. On false the mesh may be half filled; ParseBsmModel then clears the whole model.
bool ReadMesh(os::ByteReader& in, ModelMesh& mesh, Vector3& lo, Vector3& hi) {
    mesh.diffuseName = in.CountedString();
    mesh.scrollU = in.F32();
    mesh.scrollV = in.F32();
    mesh.hasEnvironment = in.U8() != 0;
    if (mesh.hasEnvironment) mesh.environmentName = in.CountedString();
    mesh.hasIllumination = in.U8() != 0;
    if (mesh.hasIllumination) mesh.illuminationName = in.CountedString();
    mesh.name = in.CountedString();
    mesh.parentName = in.CountedString();
    mesh.hasParent = mesh.parentName != "Scene Root";

    const uint32_t vertexCount = in.U32();
    const uint32_t faceCount = in.U32();
    const uint32_t textureVertexCount = in.U32();
    const uint32_t textureFaceCount = in.U32();
    mesh.pivot = ReadVector(in);
    // The counts are used only once the reads that produced them are known to have succeeded.
    if (in.Failed()) return false;
    // Every texture face beyond the faces is read and not used; fewer cannot texture them.
    if (textureFaceCount < faceCount) return in.Fail("fewer texture faces than faces");

    // Checked before the resize, so a damaged count cannot ask for memory the file could never
    // fill.
    if (!in.CountFits(vertexCount, bsm::kTripleBytes)) return false;
    mesh.positions.resize(vertexCount);
    for (Vector3& p : mesh.positions) {
        p = ReadVector(in);
        // The bounds take positions as the file holds them, before the pivot is subtracted.
        lo = {std::min(lo.x, p.x), std::min(lo.y, p.y), std::min(lo.z, p.z)};
        hi = {std::max(hi.x, p.x), std::max(hi.y, p.y), std::max(hi.z, p.z)};
    }

    if (!in.CountFits(faceCount, bsm::kTripleBytes)) return false;
    std::vector<uint32_t> faces(size_t{faceCount} * 3);
    for (uint32_t f = 0; f < faceCount; ++f)
        if (!ReadTriple(in, vertexCount, &faces[3 * f])) return false;

    if (!in.CountFits(textureVertexCount, bsm::kTripleBytes)) return false;
    std::vector<float> uv(size_t{textureVertexCount} * 2);
    for (uint32_t t = 0; t < textureVertexCount; ++t) {
        uv[2 * t] = in.F32();
        uv[2 * t + 1] = in.F32();
        // Unused, but it must be read to reach the next record.
        in.F32();  // w
    }

    if (!in.CountFits(textureFaceCount, bsm::kTripleBytes)) return false;
    // Sized by the faces, not the texture faces: with 12 faces and 14 texture faces, the last two
    // are still read and index-checked, then dropped.
    std::vector<uint32_t> textureFaces(size_t{faceCount} * 3);
    for (uint32_t f = 0; f < textureFaceCount; ++f) {
        uint32_t triple[3];
        if (!ReadTriple(in, textureVertexCount, triple)) return false;
        if (f < faceCount) std::copy(triple, triple + 3, &textureFaces[3 * f]);
    }

    // The normals are read straight into the corners: one per corner, in face order.
    if (!in.CountFits(uint64_t{faceCount} * 3, bsm::kTripleBytes)) return false;
    mesh.corners.resize(size_t{faceCount} * 3);
    for (size_t c = 0; c < mesh.corners.size(); ++c) {
        ModelCorner& corner = mesh.corners[c];
        // Both index lists were checked by ReadTriple, so the lookups stay in range. A position of
        // 5 with a pivot of 2 gives 3; mesh.positions keeps the 5.
        corner.position = mesh.positions[faces[c]] - mesh.pivot;
        corner.normal = ReadVector(in);
        corner.u = uv[2 * textureFaces[c]];
        corner.v = uv[2 * textureFaces[c] + 1];
    }
    mesh.vertexCount = vertexCount;
    mesh.faceCount = faceCount;
    // Catches a failure in the vector and UV reads above, which are not checked one by one.
    return !in.Failed();
}

bool ReadAttachment(os::ByteReader& in, SceneInstance& a) {
    a.keyPosition0 = ReadVector(in);
    a.name = in.CountedString();
    a.parentName = in.CountedString();
    const float x = in.F32(), y = in.F32(), z = in.F32(), w = in.F32();
    a.orientation = {x, y, z, w};
    a.kind = in.I32();
    // The short name is everything after the first space: "a b c" gives "b c", and a name without
    // a space gives an empty one.
    const size_t space = a.name.find(' ');
    a.shortName = space == std::string::npos ? std::string() : a.name.substr(space + 1);
    a.currentPosition = a.keyPosition0;
    return !in.Failed();
}

// Fills the model as it goes; size and meshCount are set only once every record has been read.
bool ReadModel(os::ByteReader& in, Model& model) {
    Vector3 lo{kBoundsStart, kBoundsStart, kBoundsStart};
    Vector3 hi{-kBoundsStart, -kBoundsStart, -kBoundsStart};

    const uint32_t meshCount = in.U32();
    if (!in.CountFits(meshCount, bsm::kMinMeshBytes)) return false;
    model.meshes.resize(meshCount);
    for (ModelMesh& mesh : model.meshes)
        if (!ReadMesh(in, mesh, lo, hi)) return false;

    const uint32_t attachmentCount = in.U32();
    if (!in.CountFits(attachmentCount, bsm::kMinAttachmentBytes)) return false;
    model.attachments.resize(attachmentCount);
    for (SceneInstance& a : model.attachments)
        if (!ReadAttachment(in, a)) return false;

    model.size = (hi - lo) * 2.0f;
    model.meshCount = meshCount;
    return true;
}

}  // namespace

void ClearModel(Model& model) {
    // Saved first, because assigning a fresh Model wipes the name too.
    const std::string name = std::move(model.name);
    model = Model{};
    model.name = name;
    // The same -3999996 that ReadModel computes for a file without vertices, so both kinds of
    // empty model have equal sizes.
    const float empty = 2.0f * (-kBoundsStart - kBoundsStart);
    model.size = {empty, empty, empty};
}

// The error string is written only on failure; on success it keeps what the caller had in it.
bool ParseBsmModel(std::span<const uint8_t> bytes, Model& model, std::string* error) {
    os::ByteReader in(bytes);
    if (ReadModel(in, model)) return true;
    if (error) {
        char where[64];
        std::snprintf(where, sizeof where, " at byte %zu", in.FailOffset());
        *error = std::string(in.FailReason() ? in.FailReason() : "unreadable") + where;
    }
    // Drops the meshes and attachments read before the failure.
    ClearModel(model);
    return false;
}
