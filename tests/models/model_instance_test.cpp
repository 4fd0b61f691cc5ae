/*
 * Builds instances straight from parsed models, without the manager, and checks the node tree, the
 * transforms, the texture scrolling and the emitter spawns of an update. The models are generated
 * files or meshes encoded on the spot; both pass through ParseBsmModel and BuildModelInstance, and
 * UpdateModelInstance then works out positions and spawns. The spawns arrive through a world hook
 * that appends them to gSpawned, which the tests that count them clear just before the update they
 * look at.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "models/models.h"
#include "tests/models/model_files.h"
#include "tests/support/bsm_fixture.h"

namespace {

using fixtures::BsmAttachment;
using fixtures::BsmMesh;
using fixtures::ParsedModel;
using fixtures::Triangle;

// What one call of the spawn hook received, without its rotation. The name is copied, as the hook
// is handed a view.
struct Spawned {
    std::string definition;
    Vector3 position;
};
// Written by the hook and read by the tests; SetUp empties it so that spawns do not carry over
// from one test to the next.
std::vector<Spawned> gSpawned;

// Puts a recording hook in place for the length of a test and takes it away afterwards, so that
// updates made by other tests in the program do not land in gSpawned.
class ModelInstanceTest : public ::testing::Test {
protected:
    void SetUp() override {
        gSpawned.clear();
        gWorldHooks.spawnEmitters = [](std::string_view definition, Vector3 position, Quaternion) {
            gSpawned.push_back({std::string(definition), position});
        };
    }
    void TearDown() override { gWorldHooks.spawnEmitters = nullptr; }
};

// A model made from meshes in memory. A failed parse is reported but does not stop the test,
// because gtest's ASSERT macros cannot be used in a function that returns a value.
Model FixtureModel(const std::vector<BsmMesh>& meshes, const std::vector<BsmAttachment>& attachments = {}) {
    Model m;
    EXPECT_TRUE(ParseBsmModel(fixtures::EncodeBsm(meshes, attachments), m));
    return m;
}

// The names of a node's children in the order the node holds them. The node has to exist, since
// the result of FindNode is used unchecked.
std::vector<std::string> ChildNames(const ModelInstance& instance, const std::string& name) {
    std::vector<std::string> names;
    for (int32_t child : FindNode(instance, name)->children) names.push_back(instance.nodes[size_t(child)].name);
    return names;
}

// Compares each component on its own, so a failure tells which axis is off.
void ExpectNear(Vector3 got, Vector3 want, float tolerance = 1e-4f) {
    EXPECT_NEAR(got.x, want.x, tolerance);
    EXPECT_NEAR(got.y, want.y, tolerance);
    EXPECT_NEAR(got.z, want.z, tolerance);
}

TEST_F(ModelInstanceTest, TheRailroadHangsItsCarsFromTheHull) {
    const Model model = ParsedModel("railroad");
    ModelInstance instance;
    BuildModelInstance(instance, model);
    // Six drawn nodes and CollMesh, which has a node of its own but hangs from no other.
    EXPECT_EQ(instance.nodeCount, 7);
    EXPECT_EQ(ChildNames(instance, "Hull"), (std::vector<std::string>{"wagon02", "wagon01", "loco"}));
    EXPECT_EQ(ChildNames(instance, "wagon02"), std::vector<std::string>{"lollipopsinwagon"});
    EXPECT_EQ(ChildNames(instance, "wagon01"), std::vector<std::string>{"teddy"});
    EXPECT_TRUE(ChildNames(instance, "CollMesh").empty());
    for (const ModelNode& node : instance.nodes)
        for (int32_t child : node.children) EXPECT_NE(instance.nodes[size_t(child)].name, "CollMesh");

    const ModelNode& wagon = *FindNode(instance, "wagon01");
    ASSERT_EQ(wagon.attachments.size(), 1u);
    EXPECT_EQ(wagon.attachments[0].name, "emit locosteam");
    // The file gives attachment positions in the model's space; the node keeps them relative to
    // its pivot.
    EXPECT_EQ(wagon.attachments[0].keyPosition0, model.attachments[0].keyPosition0 - wagon.pivot);
    EXPECT_EQ(instance.size, model.size);
}

TEST_F(ModelInstanceTest, IdentityTransformsPutNodesAtTheirPivotsAndEmittersAtTheirOffsets) {
    const Model model = ParsedModel("fir");
    ModelInstance instance;
    BuildModelInstance(instance, model);
    instance.position = {100, -50, 3};
    UpdateModelInstance(instance, 1);
    for (const ModelNode& node : instance.nodes) {
        if (node.name == "CollMesh") continue;  // outside the drawn tree, never updated
        // A node's world position leaves out where the instance stands; that is kept beside it in
        // instancePosition. The emitters below do have it added.
        ExpectNear(node.worldPosition, node.pivot);
        EXPECT_EQ(node.instancePosition, instance.position);
    }
    // Counts through the model's own attachment list while walking the nodes, which works because
    // this file lists its attachments in node order.
    size_t emitters = 0;
    for (const ModelNode& node : instance.nodes) {
        for (const SceneInstance& a : node.attachments) {
            ASSERT_LT(emitters, model.attachments.size());
            ExpectNear(a.currentPosition, model.attachments[emitters].keyPosition0 + instance.position);
            ++emitters;
        }
    }
    EXPECT_EQ(emitters, 72u);
}

TEST_F(ModelInstanceTest, NodesTurnAboutTheirParentsPivots) {
    // An arm pivoting at (0, 0, 2) carries a hand whose pivot lies one unit out along x.
    Model model = FixtureModel({Triangle("Hull", "Scene Root"), Triangle("arm", "Hull", {0, 0, 2}),
                                Triangle("hand", "arm", {1, 0, 2})},
                               {BsmAttachment{.offset = {1, 0, 2}, .name = "emit spark", .parent = "hand"}});
    ModelInstance instance;
    BuildModelInstance(instance, model);
    SetNodeAngleZ(instance, "arm", 90);
    UpdateModelInstance(instance, 1);
    const ModelNode& hand = *FindNode(instance, "hand");
    // 90 degrees with 3.14 for pi: a hair short of a quarter turn.
    const float a = 90 * 3.14f / 180;
    // The hand's pivot less the arm's is (1, 0, 0); turned by a about z it becomes (cos a, sin a,
    // 0), and the arm's pivot adds the 2. At a = 1.57 the cosine is about 0.0008, more than the
    // tolerance, so an exact quarter turn would fail here.
    ExpectNear(hand.worldPosition, {std::cos(a), std::sin(a), 2});
    // The z part of a quaternion for a turn about z is the sine of half the angle.
    EXPECT_NEAR(hand.worldRotation.z, std::sin(a / 2), 1e-6f);
    EXPECT_EQ(hand.accumulatedAngles, (Vector3{0, 0, 90}));
    // The emitter follows the node's position; the node's turn does not carry its offset.
    ExpectNear(hand.attachments[0].currentPosition, hand.worldPosition);

    // A name that no node has changes nothing, and the trailing space in the next call shows that
    // names must match exactly.
    SetNodeAngleY(instance, "nothing", 45);
    SetNodeAngleY(instance, "Hull ", 45);
    for (const ModelNode& node : instance.nodes) EXPECT_EQ(node.angleY, 0.0f) << node.name;
}

TEST_F(ModelInstanceTest, NamesThatLoopAreCutAndEveryWalkEnds) {
    // A second "Hull" names the first one's child as its parent; "b" twice names "a".
    Model model = FixtureModel({Triangle("Hull", "Scene Root"), Triangle("a", "Hull"), Triangle("Hull", "a"),
                                Triangle("a", "a"), Triangle("self", "self")});
    ModelInstance instance;
    BuildModelInstance(instance, model);
    // Counts how many nodes claim each node as a child. With at most one parent each and none for
    // the root, a walk down from the root cannot run into a loop: entering one would take a node
    // with two parents.
    std::vector<int> parents(instance.nodes.size(), 0);
    for (const ModelNode& node : instance.nodes)
        for (int32_t child : node.children) ++parents[size_t(child)];
    for (size_t i = 0; i < parents.size(); ++i) EXPECT_LE(parents[i], 1) << i;
    EXPECT_EQ(parents[0], 0) << "the drawn root hangs from nothing";
    UpdateModelInstance(instance, 1);  // returns
}

TEST_F(ModelInstanceTest, ANodeWithManyEmittersSpawnsOnePerUpdateInTurn) {
    // 72 emitters on one node, as the fir once carried its bulbs' glows.
    std::vector<BsmAttachment> attachments;
    // The names alternate, so that neighbouring emitters differ in definition as well as in
    // position.
    for (int i = 0; i < 72; ++i)
        attachments.push_back({.offset = {float(i), 0, 1}, .name = i % 2 ? "emit red" : "emit green", .parent = "lights"});
    const Model model = FixtureModel({Triangle("Hull", "Scene Root"), Triangle("lights", "Hull")}, attachments);
    ModelInstance instance;
    BuildModelInstance(instance, model);
    const ModelNode& lights = *FindNode(instance, "lights");
    ASSERT_EQ(lights.attachments.size(), 72u);
    // dt 2.5 moves the cycle by exactly one attachment per update.
    for (size_t update = 0; update < 150; ++update) {
        gSpawned.clear();
        UpdateModelInstance(instance, 2.5f);
        ASSERT_EQ(gSpawned.size(), 1u) << update;
        const SceneInstance& expected = lights.attachments[update % 72];
        EXPECT_EQ(gSpawned[0].definition, expected.shortName);
        EXPECT_EQ(gSpawned[0].position, expected.currentPosition);
    }
}

TEST_F(ModelInstanceTest, EveryBulbOfTheFirAndTheGarlandSpawnsItsGlowOnEveryUpdate) {
    // The bulbs hang on nodes of fewer than 20 emitters each, so that each bulb drawn shows
    // its one-tick halo in every frame.
    for (const auto& [name, bulbs] : {std::pair{"fir", 72u}, {"illumination", 49u}}) {
        const Model model = ParsedModel(name);
        ModelInstance instance;
        BuildModelInstance(instance, model);
        // From twenty emitters on a node they would take turns, so this limit is what makes the
        // full counts below possible.
        for (const ModelNode& node : instance.nodes) EXPECT_LT(node.attachments.size(), 20u) << name << " " << node.name;
        gSpawned.clear();
        UpdateModelInstance(instance, 1);
        EXPECT_EQ(gSpawned.size(), size_t(bulbs)) << name;
    }
}

TEST_F(ModelInstanceTest, TwentyEmittersOrMoreTakeTurnsFewerAllSpawnEveryUpdate) {
    for (const auto& [count, perUpdate] : {std::pair{19, 19}, {20, 1}, {21, 1}}) {
        std::vector<BsmAttachment> attachments(size_t(count), BsmAttachment{.name = "emit glow", .parent = "Hull"});
        // Its parent is not in the model, so it must neither spawn nor count: with it, nineteen
        // would become twenty and just one would spawn.
        attachments.push_back({.name = "emit other", .parent = "nobody"});
        ModelInstance instance;
        BuildModelInstance(instance, FixtureModel({Triangle("Hull", "Scene Root")}, attachments));
        gSpawned.clear();
        UpdateModelInstance(instance, 1);
        EXPECT_EQ(gSpawned.size(), size_t(perUpdate)) << count;
    }
    // Only particle emitters (kind 2) spawn.
    ModelInstance instance;
    BuildModelInstance(instance, FixtureModel({Triangle("Hull", "Scene Root")},
                                              {BsmAttachment{.kind = 3}, BsmAttachment{.kind = 2}}));
    gSpawned.clear();
    UpdateModelInstance(instance, 1);
    EXPECT_EQ(gSpawned.size(), 1u);
}

TEST_F(ModelInstanceTest, TexturesScrollByTheirSpeedAndStayWithinOneRepeat) {
    ModelInstance instance;
    BuildModelInstance(instance, ParsedModel("firewood"));
    ModelNode& core = *FindNode(instance, "firewood_core");
    UpdateModelInstance(instance, 1);
    EXPECT_FLOAT_EQ(core.scrollOffsetV, 0.015f);
    EXPECT_EQ(core.scrollOffsetU, 0.0f);
    // The speed belongs to a mesh, so the Hull of the same model stays still.
    EXPECT_EQ(FindNode(instance, "Hull")->scrollOffsetV, 0.0f);
    for (int i = 0; i < 99; ++i) UpdateModelInstance(instance, 1);
    EXPECT_NEAR(core.scrollOffsetV, 0.5f, 1e-4f);  // 1.5 less one whole repeat
    // A run of days would leave a growing offset stuck; a wrapped one still moves.
    core.scrollOffsetV = 0.999f;
    // 0.999 + 0.015 is 1.014, which wraps to 0.014.
    UpdateModelInstance(instance, 1);
    EXPECT_NEAR(core.scrollOffsetV, 0.014f, 1e-5f);
}

}  // namespace
