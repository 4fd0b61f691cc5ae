/*
 * Checks ParseBsmModel, which turns the bytes of a model file into meshes and attachments. Input
 * comes either from models made by a generator or from small meshes that a test builds, alters and
 * encodes with EncodeBsm. Records have varying length and follow each other, so several tests
 * place a further mesh or attachment after the odd one to show that the reader kept its place. A
 * refused file must leave a model without meshes or attachments, and the tests of damaged input
 * rest on that.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "models/models.h"
#include "tests/models/model_files.h"
#include "tests/support/bsm_fixture.h"

namespace {

using fixtures::BsmAttachment;
using fixtures::BsmMesh;
using fixtures::EncodeBsm;
using fixtures::Triangle;
using Bytes = std::vector<uint8_t>;

// The size a refused model has on all three axes, so it is below zero and not zero. A float holds
// this whole number exactly, which lets ExpectEmpty compare with ==.
constexpr float kEmptySize = -3999996.0f;

Bytes GeneratedModel(const std::string& name) { return fixtures::GeneratedModelBytes(name); }

std::vector<std::string> MeshNames(const Model& m) {
    std::vector<std::string> names;
    for (const ModelMesh& mesh : m.meshes) names.push_back(mesh.name);
    return names;
}

// Leaves the name out, because a failed parse keeps the name the caller had set.
void ExpectEmpty(const Model& m) {
    EXPECT_TRUE(m.meshes.empty());
    EXPECT_TRUE(m.attachments.empty());
    EXPECT_EQ(m.meshCount, 0u);
    EXPECT_EQ(m.size, (Vector3{kEmptySize, kEmptySize, kEmptySize}));
}

TEST(BsmReader, ReadsTheGeneratedModels) {
    struct Case {
        std::string model;
        std::vector<std::string> meshes;
        size_t attachments;
        // A prefix and not a full name: rfind from position 0 returns 0 only if the parent's name
        // starts with it, so "lights" also accepts "lights2". It goes unused where no attachments
        // are expected.
        std::string attachmentParent;
    };
    const Case cases[] = {
        {"candle", {"Hull", "CollMesh"}, 1, "Hull"},
        {"Clock", {"Hull", "Arrow01", "Arrow02", "Arrow03", "CollMesh"}, 0, ""},
        {"railroad", {"Hull", "wagon02", "lollipopsinwagon", "wagon01", "teddy", "loco", "CollMesh"}, 1, "wagon01"},
        {"fir", {"Hull", "branches", "baubles", "tinsel", "lights", "lights2", "lights3", "lights4", "star", "CollMesh"}, 72, "lights"},
        {"illumination", {"Hull", "bulbs", "lamps", "lamps2", "lamps3", "CollMesh"}, 49, "lamps"},
        {"firewood", {"Hull", "firewood_core", "grate", "CollMesh"}, 0, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.model);
        Model m;
        std::string error;
        ASSERT_TRUE(ParseBsmModel(GeneratedModel(c.model), m, &error)) << error;
        EXPECT_EQ(MeshNames(m), c.meshes);
        EXPECT_EQ(m.meshCount, c.meshes.size());
        ASSERT_EQ(m.attachments.size(), c.attachments);
        // the bulbs' glows hang on several nodes named alike ("lights", "lights2", …)
        for (const SceneInstance& a : m.attachments) EXPECT_EQ(a.parentName.rfind(c.attachmentParent, 0), 0u) << a.parentName;
        for (const ModelMesh& mesh : m.meshes) {
            // Corners are written out three to a face, with no sharing between faces.
            EXPECT_EQ(mesh.corners.size(), 3 * mesh.faceCount);
            EXPECT_EQ(mesh.hasParent, mesh.name != "Hull" && mesh.name != "CollMesh") << mesh.name;
        }
    }
}

// The error argument is left out here, so callers may parse without asking for a message.
TEST(BsmReader, CandleAndFirewoodCarryTheirLayers) {
    Model candle;
    ASSERT_TRUE(ParseBsmModel(GeneratedModel("candle"), candle));
    EXPECT_EQ(candle.meshes[1].faceCount, 12u);
    EXPECT_TRUE(candle.meshes[0].hasIllumination);
    EXPECT_EQ(candle.meshes[0].illuminationName, "tex_toys_i.tga");
    const SceneInstance& flame = candle.attachments[0];
    EXPECT_EQ(flame.name, "emit candle");
    // The short name is what follows "emit " in the full name.
    EXPECT_EQ(flame.shortName, "candle");
    EXPECT_EQ(flame.kind, 2);

    Model firewood;
    ASSERT_TRUE(ParseBsmModel(GeneratedModel("firewood"), firewood));
    for (const ModelMesh& mesh : firewood.meshes) {
        EXPECT_EQ(mesh.scrollU, 0.0f);
        EXPECT_EQ(mesh.scrollV, mesh.name == "firewood_core" ? 0.5f : 0.0f) << mesh.name;
    }
}

// Directories are dropped at either kind of slash, and a string ends at its first zero byte even
// if its stored length goes further.
TEST(BsmReader, StringsKeepTheFileNameUpToAZeroByte) {
    BsmMesh a = Triangle("Hull", "Scene Root");
    a.texture = std::string("C:\\max\\maps\\tex_candle.tga");
    a.environment = "D:/env/tex_env.tga";
    // The explicit length of 17 takes in the 12 characters, the zero and "junk"; without it the
    // string would be built only up to the zero.
    a.illumination = std::string("tex_glow.tga\0junk", 17);
    BsmMesh b = Triangle(std::string("wick\0tail", 9), "Hull");
    Model m;
    ASSERT_TRUE(ParseBsmModel(EncodeBsm({a, b}, {BsmAttachment{}}), m));
    EXPECT_EQ(m.meshes[0].diffuseName, "tex_candle.tga");
    EXPECT_TRUE(m.meshes[0].hasEnvironment);
    EXPECT_EQ(m.meshes[0].environmentName, "tex_env.tga");
    EXPECT_EQ(m.meshes[0].illuminationName, "tex_glow.tga");
    // The reader went on past the cut bytes to the right place.
    EXPECT_EQ(m.meshes[1].name, "wick");
    EXPECT_FALSE(m.meshes[1].hasEnvironment);
    EXPECT_EQ(m.attachments.size(), 1u);
}

// The comparison is exact in case and length, so even a trailing space or an empty name counts as
// having a parent.
TEST(BsmReader, OnlyTheExactRootNameMeansNoParent) {
    for (const auto& [parent, hasParent] : {std::pair{"Scene Root", false}, {"Scene Root ", true},
                                            {"scene root", true}, {"Hull", true}, {"", true}}) {
        Model m;
        ASSERT_TRUE(ParseBsmModel(EncodeBsm({Triangle("n", parent)}), m));
        EXPECT_EQ(m.meshes[0].hasParent, hasParent) << '"' << parent << '"';
    }
}

// Positions stay as stored, while corners have the pivot subtracted: vertex 1 at (4, 0, 0) less
// (1, 1, 1) gives (3, -1, -1).
TEST(BsmReader, CornersComeFromFacesAndTextureFacesBoundsFromUnshiftedPositions) {
    BsmMesh mesh = Triangle("Hull", "Scene Root", {1, 1, 1});
    mesh.positions.push_back({-10, 0, 0});  // not used by any face, still in the bounds
    // 2.9 becomes 2, so the corners take vertices 2, 0 and 1 in that order, and the normals follow
    // the same indices. Texture coordinates go by the separate texture face.
    mesh.faces = {{2.9f, 0, 1}};            // float indices truncate
    const BsmAttachment attachment{.offset = {1, 2, 3}, .name = "emit yelfirglow", .parent = "Hull",
                                   .rotation = {0, 0, 1, 0}, .kind = 7};
    Model m;
    ASSERT_TRUE(ParseBsmModel(EncodeBsm({mesh}, {attachment}), m));
    const ModelMesh& got = m.meshes[0];
    EXPECT_EQ(got.vertexCount, 4u);
    EXPECT_EQ(got.positions[1], (Vector3{4, 0, 0}));  // kept as the file holds it
    ASSERT_EQ(got.corners.size(), 3u);
    const Vector3 positions[] = {{-1, 1, 5}, {-1, -1, -1}, {3, -1, -1}};
    const Vector3 normals[] = {{0, 0, 1}, {0, 1, 0}, {1, 0, 0}};
    const float uvs[][2] = {{0.5f, 1}, {1, 0}, {0, 0}};
    for (int k = 0; k < 3; ++k) {
        EXPECT_EQ(got.corners[k].position, positions[k]) << k;
        EXPECT_EQ(got.corners[k].normal, normals[k]) << k;
        EXPECT_EQ(got.corners[k].u, uvs[k][0]) << k;
        EXPECT_EQ(got.corners[k].v, uvs[k][1]) << k;
    }
    // Bounds (-10, 0, 0) .. (4, 2, 6), doubled; the pivot plays no part.
    EXPECT_EQ(m.size, (Vector3{28, 4, 12}));
    const SceneInstance& a = m.attachments[0];
    EXPECT_EQ(a.keyPosition0, (Vector3{1, 2, 3}));
    EXPECT_EQ(a.shortName, "yelfirglow");
    EXPECT_EQ(a.parentName, "Hull");
    // The rotation is stored as x, y, z, w, so its third number arrives in z and its last in w.
    EXPECT_EQ(a.orientation.z, 1.0f);
    EXPECT_EQ(a.orientation.w, 0.0f);
    EXPECT_EQ(a.kind, 7);
}

// The triangle has 3 vertices and 3 texture vertices, so 3 is the first index out of range.
// Converting NaN or 1e30 to an integer is undefined in C++, so the range has to be checked while
// the index is still a float.
TEST(BsmReader, CountsAndIndicesThatDoNotFitGiveTheEmptyModel) {
    struct Case {
        const char* what;
        void (*mutate)(BsmMesh&);
    };
    const Case cases[] = {
        {"fewer texture faces than faces", [](BsmMesh& m) { m.textureFaces.clear(); }},
        {"face index past the vertices", [](BsmMesh& m) { m.faces[0][2] = 3; }},
        {"negative face index", [](BsmMesh& m) { m.faces[0][0] = -1; }},
        {"face index not a number", [](BsmMesh& m) { m.faces[0][1] = std::numeric_limits<float>::quiet_NaN(); }},
        {"huge face index", [](BsmMesh& m) { m.faces[0][1] = 1e30f; }},
        {"texture face index past the texture vertices", [](BsmMesh& m) { m.textureFaces[0][0] = 3; }},
        {"no vertices for the faces", [](BsmMesh& m) { m.positions.clear(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        BsmMesh mesh = Triangle("Hull", "Scene Root");
        c.mutate(mesh);
        Model m;
        m.name = "kept";
        std::string error;
        // A good mesh comes before the bad one, so the reader has already stored something that it
        // must take back.
        EXPECT_FALSE(ParseBsmModel(EncodeBsm({Triangle("a", "Hull"), mesh}, {BsmAttachment{}}), m, &error));
        EXPECT_FALSE(error.empty());
        EXPECT_EQ(m.name, "kept");
        ExpectEmpty(m);
    }
    // A count far beyond the bytes is refused before anything is allocated for it.
    Bytes huge = EncodeBsm({Triangle("Hull", "Scene Root")});
    // Sets all bits of the leading 32-bit count, which makes it 4294967295.
    huge[0] = huge[1] = huge[2] = huge[3] = 0xFF;
    Model m;
    EXPECT_FALSE(ParseBsmModel(huge, m));
    ExpectEmpty(m);
}

// The attachment behind the mesh is found only if the surplus texture face is stepped over by its
// full length.
TEST(BsmReader, ExtraTextureFacesAreReadAndIgnored) {
    BsmMesh mesh = Triangle("Hull", "Scene Root");
    mesh.textureFaces.push_back({0, 0, 0});
    Model m;
    ASSERT_TRUE(ParseBsmModel(EncodeBsm({mesh}, {BsmAttachment{}}), m));
    EXPECT_EQ(m.meshes[0].corners.size(), 3u);
    EXPECT_EQ(m.attachments.size(), 1u);
}

// With empty strings the records are as short as they can be. A check of the count against the
// bytes left that assumed longer records would refuse this file.
TEST(BsmReader, AttachmentsOfTheLeastSizeEndingTheFileAreRead) {
    const BsmAttachment bare{.name = "", .parent = ""};
    Model m;
    ASSERT_TRUE(ParseBsmModel(EncodeBsm({Triangle("Hull", "Scene Root")}, {bare, bare, bare}), m));
    EXPECT_EQ(m.attachments.size(), 3u);
}

// Tries each length from 0 up to one byte short of the whole. The small model has the optional
// texture names and two attachments, so cuts also fall inside those.
TEST(BsmReader, AFileCutAtAnyOffsetIsMissingNeverPartial) {
    BsmMesh lit = Triangle("Hull", "Scene Root");
    lit.environment = "tex_env.tga";
    lit.illumination = "tex_i.tga";
    const Bytes small = EncodeBsm({lit, Triangle("arm", "Hull", {0, 0, 2})}, {BsmAttachment{}, BsmAttachment{}});
    for (const Bytes& whole : {small, GeneratedModel("candle")}) {
        // An empty file would let the loop below pass without testing anything.
        ASSERT_FALSE(whole.empty());
        for (size_t cut = 0; cut < whole.size(); ++cut) {
            // A copy of exactly `cut` bytes, so a read past it is an error under the sanitizers.
            const Bytes prefix(whole.begin(), whole.begin() + cut);
            Model m;
            ASSERT_FALSE(ParseBsmModel(prefix, m)) << "cut at " << cut;
            ASSERT_TRUE(m.meshes.empty() && m.attachments.empty()) << "cut at " << cut;
        }
        // The uncut bytes must parse, or the refusals above would prove nothing.
        Model m;
        EXPECT_TRUE(ParseBsmModel(whole, m));
    }
}

}  // namespace
