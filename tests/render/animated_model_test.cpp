/*
 * Checks how bone-animated models are read, played, skinned and drawn. Small meshes and clips are
 * built in memory, encoded with bsa::Encode and passed to the same readers as the generated fire,
 * so damage can be placed byte by byte. The mesh is read before its clip, because the clip reader
 * takes the mesh's bone count. Playback tests set the frame, step and fraction by hand and then
 * call UpdateAnimatedModel, while the hand-worked skinning test calls PoseBones and
 * SkinAnimatedModel itself. The draw test runs on the render fixture and reads the GL state back.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "render/animated_model.h"
#include "render/bsa_layout.h"
#include "tests/render/render_fixture.h"

namespace {

// ---------------------------------------------------------------------------- fixtures
struct FixtureBone {
    // Bones are linked by name: the parent is another bone's name, or "Scene Root" for a root.
    std::string name, parent;
    Vector3 translation;
};

// One triangle on two bones, valid as it stands; a test changes the one part it is about, so a
// refusal can be put down to that change.
struct FixtureMesh {
    std::string texture = "C:\\art\\fire\\maps\\add_flame.tga";
    std::vector<Vector3> positions{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
    // One row per vertex, deliberately not normalised: the second sums to 4 and the third to 0.
    std::vector<std::array<float, 3>> weights{{1, 0, 0}, {2, 1, 1}, {0, 0, 0}};
    // Indices are stored as floats, which is why a test can put NaN or -1 where an index belongs.
    std::vector<std::array<float, 3>> bones{{0, 0, 0}, {0, 1, 1}, {1, 0, 0}};
    std::vector<std::array<float, 3>> faces{{0, 1, 2}};
    std::vector<std::array<float, 2>> uvs{{0, 0}, {1, 0}, {0, 1}};
    std::vector<FixtureBone> nodes{{"Root", "Scene Root", {0, 0, 0}}, {"Arm", "Root", {10, 0, 0}}};
};

// Drops the bottom row of a column-major 4x4 matrix, leaving four columns of three. The
// translation in m[12] to m[14] lands in t[9] to t[11].
bsa::Transform Transform(const Matrix4& m) {
    bsa::Transform t;
    for (int column = 0; column < 4; ++column)
        for (int row = 0; row < 3; ++row) t[size_t(column * 3 + row)] = m[column * 4 + row];
    return t;
}

std::vector<uint8_t> EncodeMesh(const FixtureMesh& f) {
    bsa::Mesh m;
    m.texture = f.texture;
    m.scrollV = 0.5f;
    for (Vector3 p : f.positions) m.positions.push_back({p.x, p.y, p.z});
    m.weights = f.weights;
    m.boneIndices = f.bones;
    // Texture corners share the position indices, so a bad corner put into faces is bad in uvFaces
    // too.
    m.faces = m.uvFaces = f.faces;
    for (const auto& t : f.uvs) m.uvs.push_back({t[0], t[1], 0});
    // One normal per face corner, not per vertex.
    m.cornerNormals.assign(f.faces.size() * 3, {0, 0, 1});
    for (const FixtureBone& b : f.nodes) {
        Matrix4 rest;
        rest[12] = b.translation.x, rest[13] = b.translation.y, rest[14] = b.translation.z;
        m.bones.push_back({Transform(rest), b.name, b.parent});
    }
    return bsa::Encode(m);
}

// A clip whose every track turns its bone about z by frame × `step` radians.
std::vector<uint8_t> EncodeClip(int32_t frames, const std::vector<int32_t>& trackBones, float step,
                                Vector3 translation = {}) {
    bsa::Clip clip;
    // The number of tracks, not of the mesh's bones; a track names its bone by index, which need
    // not match its place in the list.
    clip.boneCount = int32_t(trackBones.size());
    clip.frameCount = frames;
    for (int32_t bone : trackBones) {
        bsa::Track& track = clip.tracks.emplace_back();
        track.bone = bone;
        for (int32_t f = 0; f < frames; ++f) {
            Matrix4 m;
            ToMatrix(RotationZ(step * float(f)), m);
            m[12] = translation.x, m[13] = translation.y, m[14] = translation.z;
            track.keys.push_back(Transform(m));
        }
    }
    return bsa::Encode(clip);
}

// The expectation does not stop the test, so a failed read still returns a model, and the caller's
// own checks fail as well.
AnimatedModel ReadFixture(const FixtureMesh& f) {
    AnimatedModel model;
    const std::vector<uint8_t> bytes = EncodeMesh(f);
    EXPECT_TRUE(ReadAnimatedMesh(bytes, model, nullptr));
    return model;
}

// A file that cannot be opened gives an empty vector, which the readers refuse like any other cut
// file.
std::vector<uint8_t> ReadGenerated(const char* name) {
    std::ifstream in(std::string(TV_ASSETS_DIR "/main/Models/") + name, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// ---------------------------------------------------------------------------- files
TEST(AnimatedModelFile, ReadsTheGeneratedFire) {
    AnimatedModel model;
    ASSERT_TRUE(ReadAnimatedMesh(ReadGenerated("fireplace_fire.BSA"), model, nullptr));
    EXPECT_EQ(model.textureName, "add_flame.tga");
    EXPECT_EQ(model.scrollV, 0.5f);
    ASSERT_EQ(model.bones.size(), 3u);
    // The root comes after its children here, so bones cannot be posed in index order; the child
    // lists have to be followed from the roots.
    ASSERT_EQ(model.roots, std::vector<uint32_t>{2});  // Bone03
    EXPECT_EQ(model.bones[2].children, (std::vector<uint32_t>{0, 1}));
    EXPECT_EQ(model.drawArray.size(), model.faces.size() * 3);
    EXPECT_EQ(model.cornerNormals.size(), model.faces.size() * 3);

    AnimationClip clip;
    ASSERT_TRUE(ReadAnimationClip(ReadGenerated("fireplace_fire_anim.BSA"), model.bones.size(), clip, nullptr));
    EXPECT_EQ(clip.frameCount, 100);
    EXPECT_EQ(clip.trackBones, (std::vector<uint32_t>{0, 1, 2}));
}

TEST(AnimatedModelFile, NamesWeightsAndRoots) {
    FixtureMesh f;
    f.nodes.push_back({"Stray", "Scene Root1", {}});  // eleven characters: not a root
    const AnimatedModel model = ReadFixture(f);
    // The directories are cut off the stored path.
    EXPECT_EQ(model.textureName, "add_flame.tga");
    // 2, 1, 1 divided by their sum of 4.
    EXPECT_EQ(model.weights[1], (std::array<float, 3>{0.5f, 0.25f, 0.25f}));
    EXPECT_EQ(model.weights[2], (std::array<float, 3>{0, 0, 0}));  // a zero sum stays as it is
    EXPECT_EQ(model.roots, std::vector<uint32_t>{0});
    EXPECT_EQ(model.bones[0].children, std::vector<uint32_t>{1});
    EXPECT_EQ(model.bones[1].bindPosition, (Vector3{10, 0, 0}));
    EXPECT_TRUE(model.bones[2].children.empty());
}

TEST(AnimatedModelFile, DamageAndLimitsGiveTheMissingModel) {
    const std::vector<uint8_t> whole = EncodeMesh(FixtureMesh{});
    for (size_t cut = 0; cut < whole.size(); ++cut) {
        AnimatedModel model;
        // A failed read must also clear what the model held before, not just leave it unfilled.
        model.textureName = "left over";
        EXPECT_FALSE(ReadAnimatedMesh({whole.data(), cut}, model, nullptr)) << cut;
        EXPECT_TRUE(model.textureName.empty() && model.positions.empty() && model.bones.empty()) << cut;
    }
    struct Case {
        const char* what;
        FixtureMesh mesh;
    };
    std::vector<Case> cases;
    cases.push_back({"bone index past the bones", {}});
    // The bones are 0 and 1. This vertex has zero weights, so an index is checked even where it
    // would add nothing.
    cases.back().mesh.bones[2][0] = 2;
    cases.push_back({"corner past the vertices", {}});
    cases.back().mesh.faces[0][2] = 3;
    cases.push_back({"negative index", {}});
    cases.back().mesh.faces[0][0] = -1;
    cases.push_back({"NaN index", {}});
    cases.back().mesh.faces[0][0] = NAN;
    cases.push_back({"41 bones", {}});
    // The fixture's two bones and these 39 make 41.
    for (int i = 0; i < 39; ++i) cases.back().mesh.nodes.push_back({"B" + std::to_string(i), "Root", {}});
    cases.push_back({"12 roots", {}});
    // With the fixture's own root these make 12, while the 13 bones stay well under the refused
    // 41.
    for (int i = 0; i < 11; ++i) cases.back().mesh.nodes.push_back({"R" + std::to_string(i), "Scene Root", {}});
    for (const Case& c : cases) {
        AnimatedModel model;
        // Starts at zero, so a value above it shows that the reader reported where it stopped.
        size_t offset = 0;
        EXPECT_FALSE(ReadAnimatedMesh(EncodeMesh(c.mesh), model, &offset)) << c.what;
        EXPECT_GT(offset, 0u) << c.what;
    }

    // A vertex count larger than the file allocates nothing and fails.
    std::vector<uint8_t> huge = whole;
    // Before the vertex count lie 4 bytes, the texture name and 8 more bytes. Byte 3 is the top
    // one of the little-endian count, so 0x7f turns 3 into more than two billion.
    const size_t countAt = 4 + FixtureMesh{}.texture.size() + 8;
    huge[countAt + 3] = 0x7f;
    AnimatedModel model;
    EXPECT_FALSE(ReadAnimatedMesh(huge, model, nullptr));
}

TEST(AnimatedModelFile, BonesThatNameThemselvesDoNotLoop) {
    FixtureMesh f;
    // The last bone's parent name matches both the bone before it and the bone itself.
    f.nodes = {{"Root", "Scene Root", {}}, {"Loop", "Root", {1, 0, 0}}, {"Loop", "Loop", {1, 0, 0}}};
    AnimatedModel model = ReadFixture(f);
    ASSERT_EQ(model.bones.size(), 3u);
    PoseBones(model);  // ends: each bone is posed once
    EXPECT_EQ(model.bones[1].worldPosition, (Vector3{1, 0, 0}));
}

TEST(AnimatedModelFile, ClipDamageGivesNoFrames) {
    const std::vector<uint8_t> whole = EncodeClip(3, {0, 1}, 0.1f);
    for (size_t cut = 0; cut < whole.size(); ++cut) {
        AnimationClip clip;
        EXPECT_FALSE(ReadAnimationClip({whole.data(), cut}, 2, clip, nullptr)) << cut;
        EXPECT_EQ(clip.frameCount, 0);
    }
    AnimationClip clip;
    // With two bones the valid track indices are 0 and 1.
    EXPECT_FALSE(ReadAnimationClip(EncodeClip(3, {2}, 0.1f), 2, clip, nullptr));  // no bone 2
    EXPECT_FALSE(ReadAnimationClip(EncodeClip(501, {0}, 0.1f), 2, clip, nullptr));
    // The uncut bytes are accepted, so the failures above come from the cuts, and a clip that
    // failed to read can be filled again.
    EXPECT_TRUE(ReadAnimationClip(whole, 2, clip, nullptr));
}

// ---------------------------------------------------------------------------- playback
AnimatedModel PlayingFixture(int32_t frames) {
    // The clip slot has to exist before it is read into. Both bones turn by 0.01 radians a frame,
    // so an angle tells which frame is posed.
    AnimatedModel model = ReadFixture(FixtureMesh{});
    model.clips.resize(1);
    EXPECT_TRUE(ReadAnimationClip(EncodeClip(frames, {0, 1}, 0.01f), model.bones.size(), model.clips[0], nullptr));
    model.playing = true;
    return model;
}

// Each step adds dt × speed to t. Once t exceeds 1, its whole part becomes the frame step and t
// returns to 0: five steps of 0.25 reach 1.25, which moves one frame. 0.25 is exact in binary, so
// four steps give exactly 1.
TEST(AnimatedPlayback, FrameAdvance) {
    struct Case {
        float dt, speed;
        int steps;
        int32_t frame, step;
        float t;
    } cases[] = {
        {1, 0.25f, 4, 0, 0, 1.0f},  // exactly 1 does not advance
        {1, 0.25f, 5, 1, 1, 0.0f},
        {1, 0.25f, 10, 2, 1, 0.0f},  // then one frame every fifth step
        {4, 0.3f, 3, 3, 1, 0.0f},    // 1.2 a step: the fraction is lost
        {12, 0.2f, 2, 4, 2, 0.0f},   // 2.4 a step: two frames at once
    };
    for (const Case& c : cases) {
        AnimatedModel model = PlayingFixture(100);
        model.speed = c.speed;
        for (int i = 0; i < c.steps; ++i) UpdateAnimatedModel(model, c.dt);
        const AnimationClip& clip = model.clips[0];
        EXPECT_EQ(clip.currentFrame, c.frame) << c.dt << " " << c.steps;
        EXPECT_EQ(clip.frameStep, c.step) << c.dt << " " << c.steps;
        EXPECT_FLOAT_EQ(clip.t, c.t) << c.dt << " " << c.steps;
    }
}

TEST(AnimatedPlayback, InterpolatesTowardsTheFrameAStepAheadAndWraps) {
    AnimatedModel model = PlayingFixture(100);
    AnimationClip& clip = model.clips[0];
    clip.currentFrame = 4;
    clip.frameStep = 2;
    clip.t = 0.5f;
    // Speed 0 holds t at 0.5, so the update poses the bones without advancing the clip.
    model.speed = 0;
    UpdateAnimatedModel(model, 1);
    // Halfway between frame 4 and frame 6: 0.05 rad (the key matrices turn the x axis
    // clockwise, the matrix of a quaternion turning by its conjugate).
    EXPECT_NEAR(std::atan2(model.bones[0].local[1], model.bones[0].local[0]), -0.05, 1e-5);

    clip.currentFrame = 99;
    clip.frameStep = 1;
    clip.t = 0;
    // A step of 2 from frame 99 would be 101; the expected frame is 0, not 1, so the overshoot is
    // dropped rather than carried round.
    model.speed = 2;
    UpdateAnimatedModel(model, 1);
    EXPECT_EQ(clip.currentFrame, 0);  // past frame 99 the clip starts over
    // A dt of 0 keeps t at 0, so this poses frame 0 itself, whose key has no turn.
    UpdateAnimatedModel(model, 0);
    EXPECT_NEAR(model.bones[0].local[1], 0.0f, 1e-6);
}

TEST(AnimatedPlayback, CrossFadeEndsWhenTheFactorPassesOne) {
    AnimatedModel model = PlayingFixture(10);
    model.clips[0].currentFrame = 3;
    model.blending = true;
    model.blendSpeed = 0.25f;
    // Four steps of 0.25 bring the factor to exactly 1, which is not yet past it; the fifth ends
    // the fade, clears the factor and restarts the clip from frame 0.
    for (int i = 0; i < 4; ++i) UpdateAnimatedModel(model, 1);
    EXPECT_TRUE(model.blending);
    UpdateAnimatedModel(model, 1);
    EXPECT_FALSE(model.blending);
    EXPECT_EQ(model.blendFactor, 0.0f);
    EXPECT_EQ(model.clips[0].currentFrame, 0);
    EXPECT_EQ(model.clips[0].t, 0.0f);
}

TEST(AnimatedPlayback, AClipWithNoFramesLeavesTheRestPose) {
    AnimatedModel model = ReadFixture(FixtureMesh{});
    model.clips.resize(1);  // the animation file was missing
    StartAnimatedModel(model);
    model.root[12] = 5;
    for (int i = 0; i < 20; ++i) UpdateAnimatedModel(model, 1);
    // The model's root offset of 5 plus the arm's rest offset of 10. Vertex 0 sits at x = 1 on the
    // root bone and so ends at 6.
    EXPECT_EQ(model.bones[1].worldPosition, (Vector3{15, 0, 0}));
    EXPECT_EQ(model.skinned[0], (Vector3{6, 0, 0}));
}

// Two bones, the arm 10 units out along x and turned 90° about z: a vertex bound to it turns
// about the arm's joint, one shared half and half between the bones lands midway.
TEST(AnimatedPlayback, SkinsAgainstPositionsWorkedByHand) {
    FixtureMesh f;
    // The first two vertices lie 2 units beyond the arm's joint at x = 10. The second has weights
    // 1 and 1, which the reader turns into halves.
    f.positions = {{12, 0, 0}, {12, 0, 0}, {0, 3, 0}};
    f.weights = {{1, 0, 0}, {1, 1, 0}, {1, 0, 0}};
    f.bones = {{1, 0, 0}, {0, 1, 0}, {0, 0, 0}};
    AnimatedModel model = ReadFixture(f);
    Matrix4 turned;
    ToMatrix(RotationZ(3.14159265f / 2), turned);
    // The whole local matrix is replaced, so the arm's offset must be set again or the joint would
    // fall onto the root.
    turned[12] = 10;
    model.bones[1].local = turned;
    model.root[12] = 100;
    // Posing comes first: skinning uses the world matrices it works out.
    PoseBones(model);
    SkinAnimatedModel(model);
    auto near = [](Vector3 a, Vector3 b) { return Distance(a, b) < 1e-4f; };
    // The world matrix turns the arm's x axis to +y (or −y: the convention of the matrix).
    const Vector3 armX = TransformVector(model.bones[1].world, {1, 0, 0});
    // The joint is at 100 + 10, and the vertex 2 units along the turned axis. Seen from the
    // unturned root the same vertex is at 100 + 12, the other half of the blend below.
    const Vector3 onArm = Vector3{110, 0, 0} + 2 * armX;
    EXPECT_TRUE(near(model.skinned[0], onArm));
    EXPECT_TRUE(near(model.skinned[1], 0.5f * (onArm + Vector3{112, 0, 0})));
    EXPECT_TRUE(near(model.skinned[2], (Vector3{100, 3, 0})));
    // The draw array is in corner order; with the face 0, 1, 2 corner and vertex numbers agree.
    EXPECT_EQ(model.drawArray[1].position[0], model.skinned[1].x);
    EXPECT_EQ(model.drawArray[2].uv[1], 1.0f);
}

// ---------------------------------------------------------------------------- drawing
using AnimatedDraw = rendertest::RenderTest;

TEST_F(AnimatedDraw, LeavesTheStateItSaysAndScrollsInDoublePrecision) {
    AnimatedModel model = ReadFixture(FixtureMesh{});
    model.scrollV = 0.5f;
    // Near 3,000,000 neighbouring floats are 0.25 apart, so adding 0.03 would round back to the
    // same value.
    model.scrollTime = 3.0e6;  // about a month of frames: a float would no longer move
    // Switched on beforehand, so finding it off afterwards shows that the draw did it.
    glEnableClientState(GL_NORMAL_ARRAY);
    DrawAnimatedModel(model, {0, 0, 0}, 1.0f);
    EXPECT_DOUBLE_EQ(model.scrollTime, 3.0e6 + 0.03);
    EXPECT_FALSE(glIsEnabled(GL_NORMAL_ARRAY));
    EXPECT_TRUE(glIsEnabled(GL_VERTEX_ARRAY));
    EXPECT_TRUE(glIsEnabled(GL_ALPHA_TEST));
    EXPECT_FALSE(glIsEnabled(GL_BLEND));
    EXPECT_FALSE(glIsEnabled(GL_LIGHTING));
    GLboolean depthWrites = GL_FALSE;
    glGetBooleanv(GL_DEPTH_WRITEMASK, &depthWrites);
    EXPECT_TRUE(depthWrites);
    // The blend factors are kept apart from the blend switch: whatever enables blending next gets
    // these unless it sets its own.
    GLint source = 0, dest = 0;
    glGetIntegerv(GL_BLEND_SRC, &source);
    glGetIntegerv(GL_BLEND_DST, &dest);
    EXPECT_EQ(source, GL_SRC_ALPHA);
    EXPECT_EQ(dest, GL_ONE_MINUS_SRC_ALPHA);
    GLfloat texture[16];
    glGetFloatv(GL_TEXTURE_MATRIX, texture);
    // Entry 13 is the translation along v, so zero means the scroll does not carry over to later
    // textures.
    EXPECT_EQ(texture[13], 0.0f);
    GLint mode = 0;
    glGetIntegerv(GL_MATRIX_MODE, &mode);
    // Left in texture mode, later matrix calls would move textures instead of geometry.
    EXPECT_EQ(mode, GL_MODELVIEW);
    EXPECT_TRUE(gSceneBufferReleased);
}

}  // namespace
