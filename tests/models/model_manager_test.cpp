/*
 * Fetches models by name through the manager and checks what instances share, what a load adds to
 * gSceneVertices, and what happens to names that are missing, damaged or one too many for the
 * slots. The fixture opens the generated main archive, which a test may replace through
 * UseArchive. Message boxes are recorded instead of shown, and the log can be captured to a file.
 * Teardown empties the manager, the textures and the vertex array, so that slot numbers and vertex
 * counts start afresh in the next test.
 */
#include <gtest/gtest.h>

#include <set>

#include "archive/archive.h"
#include "models/models.h"
#include "os/os.h"
#include "tests/models/model_files.h"
#include "tests/support/gl_context.h"
#include "textures/textures.h"
#include "tools/rar_writer.h"

namespace {

using Bytes = std::vector<uint8_t>;

// The generated main archive, or a small one of given entries.
class ModelManagerTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(testsupport::EnsureGlContext());
        UseArchive(fixtures::ReadBinary(std::string(TV_ASSETS_DIR) + "/main.rar"));
        // A file that cannot be opened reads as no bytes, so a missing archive stops the test here
        // and not in some later lookup.
        ASSERT_FALSE(archive.empty());
        os::SetMessageBoxRecorder([this](const os::MessageBoxCall& call) { boxes.push_back(call); });
    }
    // The recorder set in SetUp holds a pointer to this fixture, so it has to be removed before
    // the fixture is destroyed.
    void TearDown() override {
        ReleaseAllModels();
        ReleaseAllTextures();
        gSceneVertices.clear();
        OpenAssetPack({}, {});
        os::SetMessageBoxRecorder({});
    }
    // The bytes move into the member first: the pack is given a pointer and a size, and the member
    // lives on until TearDown has closed the pack.
    void UseArchive(Bytes bytes) {
        archive = std::move(bytes);
        OpenAssetPack({archive.data(), uint32_t(archive.size())}, {});
    }

    Bytes archive;
    std::vector<os::MessageBoxCall> boxes;
    // Writes nowhere until a test calls Open; its destructor closes the log and removes the file.
    fixtures::LogCapture log;
};

TEST_F(ModelManagerTest, TwoPlacementsOfAModelShareOneLoadAndItsVertices) {
    ModelInstance first, second;
    GetModelInstance(first, "candle");
    const size_t vertices = gSceneVertices.size();
    ASSERT_GT(vertices, 0u);
    // With the archive gone, only the slot can give the second instance its model.
    OpenAssetPack({}, {});
    GetModelInstance(second, "candle");
    EXPECT_EQ(gModelManager.modelCount, 1);
    EXPECT_EQ(gSceneVertices.size(), vertices);
    ASSERT_EQ(second.nodes.size(), 2u);
    for (size_t i = 0; i < 2; ++i) {
        // The indices belong to the loaded model and both instances point at them, while each
        // instance has nodes of its own to move.
        EXPECT_EQ(second.nodes[i].indices, first.nodes[i].indices);
        EXPECT_EQ(second.nodes[i].firstVertex, first.nodes[i].firstVertex);
        EXPECT_NE(&second.nodes[i], &first.nodes[i]);
    }
    // Both meshes glow with the texture the file names.
    const uint32_t glow = gTextureManager.textures.at("Textures/tex_toys_i.tga");
    EXPECT_NE(glow, 0u);
    EXPECT_EQ(second.nodes[0].illuminationTexture, glow);
}

TEST_F(ModelManagerTest, NamesThatDifferInOneLetterAreDifferentModels) {
    ModelInstance upper, lower;
    GetModelInstance(upper, "Clock");
    const size_t vertices = gSceneVertices.size();
    GetModelInstance(lower, "clock");  // the archive finds the same file, the slots do not
    EXPECT_EQ(gModelManager.modelCount, 2);
    // The second name loads the file again and adds its own copy of the vertices.
    EXPECT_EQ(gSceneVertices.size(), 2 * vertices);
    EXPECT_NE(lower.nodes[0].firstVertex, upper.nodes[0].firstVertex);
}

TEST_F(ModelManagerTest, EachMeshsDistinctCornersGoToTheSharedArrayOnceAndItsTrianglesIndexThem) {
    // A start other than zero shows that the indices count from the beginning of the shared array,
    // not from that of the mesh.
    gSceneVertices.resize(5);  // what the room put there first
    ModelInstance instance;
    GetModelInstance(instance, "firewood");
    const Model& model = gModelManager.slots[0];
    // Where the next mesh has to begin: the ranges follow one another in mesh order, without gaps.
    uint32_t next = 5;
    size_t shared = 0;
    for (const ModelMesh& mesh : model.meshes) {
        SCOPED_TRACE(mesh.name);
        EXPECT_EQ(mesh.firstVertex, next);
        ASSERT_EQ(mesh.indices.size(), 3 * mesh.faceCount);
        // There is one corner for each index, so corner i is what the vertex at indices[i] must
        // equal.
        ASSERT_EQ(mesh.corners.size(), mesh.indices.size());
        std::set<uint32_t> used;
        for (size_t i = 0; i < mesh.indices.size(); ++i) {
            const uint32_t k = mesh.indices[i];
            ASSERT_GE(k, mesh.firstVertex);
            ASSERT_LT(k, mesh.endVertex);
            const ModelCorner& c = mesh.corners[i];
            const SceneVertex& v = gSceneVertices[k];
            ASSERT_EQ(v.position, c.position) << i;
            ASSERT_EQ(v.normal, c.normal) << i;
            ASSERT_EQ(v.uv[0], c.u) << i;
            ASSERT_EQ(v.uv[1], c.v) << i;
            EXPECT_EQ(v.lightmapUv[0], 0.0f);
            used.insert(k);
        }
        // Every vertex of the range serves some corner; fewer vertices than corners where
        // neighbouring triangles share theirs.
        EXPECT_EQ(used.size(), mesh.endVertex - mesh.firstVertex);
        // Corners less distinct vertices is what sharing has saved in this mesh.
        shared += mesh.indices.size() - used.size();
        next = mesh.endVertex;
    }
    EXPECT_GT(shared, 0u) << "the logs' faces share corners";
    // The last range ends where the array does, so the load has added nothing else.
    EXPECT_EQ(gSceneVertices.size(), next);
}

TEST_F(ModelManagerTest, TheClockKnowsWhereItsCollisionShapeLies) {
    ModelInstance instance;
    GetModelInstance(instance, "Clock");
    const ModelMesh& shape = gModelManager.slots[0].meshes.back();
    ASSERT_EQ(shape.name, "CollMesh");
    EXPECT_EQ(instance.collisionVertexCount, 3 * shape.faceCount);
    // Twelve triangles of three corners each.
    EXPECT_EQ(instance.collisionVertexCount, 36u);  // a box
    // The instance points into the model held by the slot and owns no copy, so the pointer is good
    // only as long as that model is loaded.
    EXPECT_EQ(instance.collisionCorners, shape.corners.data());

    ModelInstance candle;
    GetModelInstance(candle, "candle");
    EXPECT_NE(candle.collisionCorners, nullptr);
}

TEST_F(ModelManagerTest, MissingAndDamagedFilesTakeASlotAndGiveAnEmptyInstance) {
    Bytes damaged = fixtures::GeneratedModelBytes("candle");
    // Half the file, so that the parser meets its end in the middle of the data.
    damaged.resize(damaged.size() / 2);
    UseArchive(PackStoredArchive({{"Models", {}, true}, {"Models\\damaged.BSM", damaged, false}}));
    log.Open();
    for (const char* name : {"absent", "damaged"}) {
        ModelInstance instance;
        GetModelInstance(instance, name);
        EXPECT_TRUE(instance.nodes.empty()) << name;
        EXPECT_EQ(instance.nodeCount, 0);
        EXPECT_EQ(instance.size.x, -3999996.0f);
    }
    // A name takes its slot even when nothing could be loaded for it.
    EXPECT_EQ(gModelManager.modelCount, 2);
    EXPECT_TRUE(boxes.empty());
    const std::vector<std::string> lines = log.Lines();
    // The one line is for the damaged file; the absent one leaves neither a line nor a box.
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find("Models/damaged.BSM"), std::string::npos) << lines[0];
}

TEST_F(ModelManagerTest, TheFortyFirstNameIsNotFound) {
    ModelInstance candle;
    GetModelInstance(candle, "candle");
    // The candle has the first slot, so counting from 1 fills the table exactly, and no box has
    // appeared by then.
    for (int i = 1; i < kModelSlotCount; ++i) {
        ModelInstance instance;
        GetModelInstance(instance, "none" + std::to_string(i));
    }
    EXPECT_TRUE(boxes.empty());
    ModelInstance late, again;
    // This model is in the archive, so it is the full table that keeps it from being found.
    GetModelInstance(late, "Clock");
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, "Not found Clock");
    EXPECT_EQ(boxes[0].caption, "Error");
    EXPECT_TRUE(late.nodes.empty());
    EXPECT_EQ(gModelManager.modelCount, kModelSlotCount);
    GetModelInstance(again, "candle");  // a name already loaded is still found
    EXPECT_EQ(again.nodes.size(), 2u);
}

TEST_F(ModelManagerTest, TheSceneBuildsItsInstancesThroughTheHook) {
    // Of unit length: 0.36 + 0.64 = 1.
    const Quaternion turn{0, 0, 0.6f, 0.8f};
    Vector3 size;
    ModelInstancePtr instance = BuildPlacedModelInstance("railroad", turn, &size);
    ASSERT_NE(instance, nullptr);
    EXPECT_EQ(instance->nodes.size(), 7u);
    EXPECT_EQ(instance->rotation.z, 0.6f);
    // The size handed back is that of the model as loaded, not changed by the turn.
    EXPECT_EQ(size, gModelManager.slots[0].size);
    instance.reset();  // through its own deleter
}

}  // namespace
