/*
 * Draws small models into a 32 by 32 GL view and judges them by the pixel in the middle and by the
 * GL state left behind. A test encodes its meshes, packs them into an archive in memory, lets the
 * manager load them into gSceneVertices, points the GL arrays there, puts tiny textures of its own
 * on the nodes and then draws. The order matters: loading may move gSceneVertices, so the arrays
 * are bound after the instances are fetched. SetUp gives known matrices, depth state and colour,
 * against which the checks after a draw compare.
 */
#include <GL/glew.h>
#include <gtest/gtest.h>

#include <array>

#include "archive/archive.h"
#include "models/models.h"
#include "platform/platform.h"
#include "tests/support/bsm_fixture.h"
#include "tests/support/gl_context.h"
#include "textures/textures.h"
#include "tools/rar_writer.h"

namespace {

using fixtures::BsmMesh;
using fixtures::Triangle;
using Bytes = std::vector<uint8_t>;
using Pixel = std::array<uint8_t, 4>;
constexpr int kSize = 32;

// An uncompressed 24-bit TGA of one colour.
Bytes SolidTga(uint8_t r, uint8_t g, uint8_t b) {
    Bytes t = {0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 1, 0, 24, 0};
    // TGA stores the channels of a texel as blue, green, red.
    t.insert(t.end(), {b, g, r});
    return t;
}

// A texture one texel wide and two high (v below 0.5, then above), repeating, drawn exactly.
GLuint TwoTexels(std::array<uint8_t, 8> texels) {
    GLuint t = 0;
    glGenTextures(1, &t);
    glBindTexture(GL_TEXTURE_2D, t);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, 1, 2, 0, GL_RGBA, GL_UNSIGNED_BYTE, texels.data());
    // The default minifying filter wants mipmaps; with level 0 alone the texture would be
    // incomplete and not be sampled. The wrap mode stays at GL's default, repeat, which the
    // scrolling test needs.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    // The raw bind above went past the Gl wrappers, so what they remember of the state has to be
    // dropped before the next draw.
    InvalidateGlState();
    return t;
}
// The first row uploaded is the one at low v, so v = 0.25 gives red and v = 0.75 gives green.
GLuint RedBelowGreenAbove() { return TwoTexels({255, 0, 0, 255, 0, 255, 0, 255}); }

// A triangle over the whole view, every corner at texture coordinate (0.25, 0.25).
BsmMesh Cover(std::string name, std::string parent) {
    BsmMesh m = Triangle(std::move(name), std::move(parent));
    // Counter-clockwise seen from +z, so it faces the eye. At y = 1, the top of the view, it is
    // still 1.5 wide to each side, which covers x from -1 to 1.
    m.positions = {{-4, -4, 0}, {4, -4, 0}, {0, 4, 0}};
    // One texture vertex shared by the three corners: the whole triangle samples a single texel,
    // so the pixel read does not depend on interpolation.
    m.textureVertices = {{0.25f, 0.25f, 0}};
    m.textureFaces = {{0, 0, 0}};
    return m;
}

// A GL matrix as sixteen floats, column by column. Pass the name of a matrix: the array is sized
// for what glGetFloatv writes for one.
std::array<float, 16> Get(GLenum matrix) {
    std::array<float, 16> m;
    glGetFloatv(matrix, m.data());
    return m;
}

// Gives each test a cleared view, empty vertex storage and default GL state to compare with, and
// closes the pack again before the bytes it reads from are destroyed.
class ModelDrawTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(testsupport::EnsureGlContext(kSize, kSize));
        InvalidateGlState();
        gSceneVertices.clear();
        // GL can hold several error flags and returns one per call; draining them keeps errors
        // from earlier tests out of the glGetError checks here.
        while (glGetError() != GL_NO_ERROR) {
        }
        glViewport(0, 0, kSize, kSize);
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        // With both matrices otherwise at the identity, x and y from -1 to 1 fill the view and the
        // eye looks along -z.
        glOrtho(-1, 1, -1, 1, -10, 10);
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        GlSetEnabled(GlCap::DepthTest, true);
        // The glow test expects to find this function again after its draw.
        GlDepthFunc(GL_LESS);
        GlSetEnabled(GlCap::Lighting, false);
        // With lighting off the texture is multiplied by this colour; white leaves the texel as it
        // is.
        glColor4f(1, 1, 1, 1);
    }
    void TearDown() override {
        // The arrays point into gSceneVertices, which is emptied below, so they are switched off
        // first.
        glDisableClientState(GL_VERTEX_ARRAY);
        glDisableClientState(GL_TEXTURE_COORD_ARRAY);
        InvalidateGlState();
        ReleaseAllModels();
        ReleaseAllTextures();
        gSceneVertices.clear();
        OpenAssetPack({}, {});
    }

    // Loads the given model files through the manager, with one default texture.
    void UseModels(const std::vector<std::pair<std::string, Bytes>>& models) {
        std::vector<PackEntry> entries = {{"Textures", {}, true},
                                          {"Textures\\tex_default.tga", SolidTga(255, 255, 255), false},
                                          {"Models", {}, true}};
        for (const auto& [name, bytes] : models) entries.push_back({"Models\\" + name + ".BSM", bytes, false});
        // Kept in the member before the pack is opened, since the pack is given just a pointer and
        // a size.
        archive = PackStoredArchive(entries);
        OpenAssetPack({archive.data(), uint32_t(archive.size())}, {});
    }
    // Needs at least one vertex in the shared array, as it takes the address of element 0. Call it
    // again after a further load: a growing array may move and leave these pointers behind.
    void BindVertices() {
        glEnableClientState(GL_VERTEX_ARRAY);
        glEnableClientState(GL_TEXTURE_COORD_ARRAY);
        glVertexPointer(3, GL_FLOAT, sizeof(SceneVertex), &gSceneVertices[0].position);
        glTexCoordPointer(2, GL_FLOAT, sizeof(SceneVertex), gSceneVertices[0].uv);
    }
    // The pixel at (16, 16) as red, green, blue, alpha.
    Pixel Centre() {
        const std::vector<uint8_t> p = testsupport::ReadPixels(kSize / 2, kSize / 2, 1, 1);
        return {p[0], p[1], p[2], p[3]};
    }

    // The bytes behind the open pack; they have to outlive it.
    Bytes archive;
};

TEST_F(ModelDrawTest, AScrollingTextureIsShiftedWhileItsNodeDraws) {
    BsmMesh core = Cover("Hull", "Scene Root");
    // No update runs in this test, so this speed moves nothing; the offset is set by hand below.
    core.scrollV = 0.5f;
    UseModels({{"core", fixtures::EncodeBsm({core})}});
    ModelInstance instance;
    GetModelInstance(instance, "core");
    BindVertices();
    ModelNode& node = instance.nodes[0];
    node.diffuseTexture = RedBelowGreenAbove();

    DrawModelInstance(instance);
    EXPECT_EQ(Centre(), (Pixel{255, 0, 0, 255})) << "no offset yet: v = 0.25";
    // Half a repeat back along v: (0.25, 0.25 - 0.5) samples the green row.
    node.scrollOffsetV = 0.5f;
    // The depth has to be cleared too: under GL_LESS a second draw at the same depth would be
    // rejected and the red of the first would stay.
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    DrawModelInstance(instance);
    EXPECT_EQ(Centre(), (Pixel{0, 255, 0, 255}));
    // SetUp left the modelview at the identity, so a shift remaining in the texture matrix would
    // show as a difference.
    EXPECT_EQ(Get(GL_TEXTURE_MATRIX), Get(GL_MODELVIEW_MATRIX)) << "both back at the identity";
}

TEST_F(ModelDrawTest, GlowAndReflectionLayersAddOnTheSamePixelsAndLeaveNoGeneration) {
    BsmMesh lit = Cover("Hull", "Scene Root");
    // Neither image is in the pack; the node gets solid textures in their place after the load.
    lit.environment = "env.tga";
    lit.illumination = "glow.tga";
    UseModels({{"lit", fixtures::EncodeBsm({lit})}});
    ModelInstance instance;
    GetModelInstance(instance, "lit");
    BindVertices();
    ModelNode& node = instance.nodes[0];
    node.diffuseTexture = RedBelowGreenAbove();
    // The layers are solid, whatever coordinates the sphere map gives them.
    node.environmentTexture = TwoTexels({0, 255, 0, 255, 0, 255, 0, 255});
    node.illuminationTexture = TwoTexels({0, 0, 255, 255, 0, 0, 255, 255});

    DrawModelInstance(instance);
    // Red from the diffuse texture, green from the reflection and blue from the glow add up to
    // white; a layer that failed to draw would leave its channel at 0.
    EXPECT_EQ(Centre(), (Pixel{255, 255, 255, 255}));
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
    // Generation left on would replace the texture coordinates of whatever is drawn next.
    EXPECT_FALSE(glIsEnabled(GL_TEXTURE_GEN_S));
    EXPECT_FALSE(glIsEnabled(GL_TEXTURE_GEN_T));
    EXPECT_FALSE(glIsEnabled(GL_TEXTURE_GEN_R));
    EXPECT_FALSE(glIsEnabled(GL_BLEND));
    EXPECT_TRUE(glIsEnabled(GL_CULL_FACE));
    GLint depthFunc = 0;
    GLboolean depthWrites = GL_FALSE;
    glGetIntegerv(GL_DEPTH_FUNC, &depthFunc);
    glGetBooleanv(GL_DEPTH_WRITEMASK, &depthWrites);
    // A layer at the same depth as the surface would fail GL_LESS, so the function and the write
    // mask are checked to be back at their values from before the draw.
    EXPECT_EQ(depthFunc, GL_LESS);
    EXPECT_EQ(depthWrites, GL_TRUE);
}

// The reflection adds the square of its texel, in one pass on the second unit where it can
// (an opaque reflection) or in a pass of its own, which on a cut-out node tests the
// reflection's alpha; either way the unit is left to the next draw as it was.
TEST_F(ModelDrawTest, AReflectionAddsTheSquareOfItsTexelInOnePassOrTwo) {
    struct Case {
        const char* name;
        uint8_t reflectionAlpha;
        bool notedOpaque;
        Pixel expected;
    };
    // The texel's 128 squared is 128 * 128 / 255 = 64, and its 64 gives 64 * 64 / 255 = 16; the
    // red 128 comes from the diffuse texture alone. In the second case the alpha is 255 but not
    // noted as such, so the other path has to reach the same pixel.
    const Case cases[] = {
        {"opaque reflection, one pass", 255, true, {128, 64, 16, 255}},
        {"reflection of unknown alpha, two passes", 255, false, {128, 64, 16, 255}},
        {"transparent reflection on a cut-out node adds nothing", 0, false, {128, 0, 0, 255}},
    };
    BsmMesh shiny = Cover("Hull", "Scene Root");
    shiny.environment = "env.tga";
    UseModels({{"shiny", fixtures::EncodeBsm({shiny})}, {"plain", fixtures::EncodeBsm({Cover("Hull", "Scene Root")})}});
    ModelInstance instance, plain;
    GetModelInstance(instance, "shiny");
    GetModelInstance(plain, "plain");
    BindVertices();
    const GLuint diffuse = TwoTexels({128, 0, 0, 255, 128, 0, 0, 255});
    // Both models share one diffuse texture, so the plain one must show the same red with nothing
    // added.
    instance.nodes[0].diffuseTexture = plain.nodes[0].diffuseTexture = diffuse;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const uint8_t a = c.reflectionAlpha;
        instance.nodes[0].environmentTexture = TwoTexels({0, 128, 64, a, 0, 128, 64, a});
        GlNoteTextureOpaque(instance.nodes[0].environmentTexture, c.notedOpaque);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        DrawModelInstance(instance);
        const Pixel p = Centre();
        // One step of tolerance for rounding the square to eight bits.
        for (int k = 0; k < 4; ++k) EXPECT_NEAR(p[size_t(k)], c.expected[size_t(k)], 1) << k;
        EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));

        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        GlSetEnabled(GlCap::Lighting, false);  // an added pass leaves it on
        DrawModelInstance(plain);
        EXPECT_EQ(Centre(), (Pixel{128, 0, 0, 255})) << "the next draw has the second unit off";
        glActiveTextureARB(GL_TEXTURE1_ARB);
        EXPECT_FALSE(glIsEnabled(GL_TEXTURE_2D));
        EXPECT_FALSE(glIsEnabled(GL_TEXTURE_GEN_S));
        EXPECT_FALSE(glIsEnabled(GL_TEXTURE_GEN_T));
        GLint mode = 0;
        glGetTexEnviv(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, &mode);
        EXPECT_EQ(mode, GL_MODULATE);
        // Back to the first unit, since TwoTexels binds on the active unit in the next round.
        glActiveTextureARB(GL_TEXTURE0_ARB);
    }
}

// A closed box drawn with its back faces culled would show nothing from inside, or through a
// front face the near plane cuts away: the draw culls only with the eye well clear of the box.
TEST_F(ModelDrawTest, AClosedModelStillShowsItsInsideToAnEyeInOrAtIt) {
    struct Case {
        const char* name;
        std::array<float, 3> lo, hi;
    };
    // The eye is at the origin and the near plane at 0.1. The first box surrounds the eye; the
    // second has its front at 0.05, where it is clipped, so just the inside of its back at z = -6
    // can fill the centre; the third lies wholly in view and shows its front at z = -5.
    const Case cases[] = {
        {"eye inside", {-2, -2, -2}, {2, 2, 2}},
        {"front face nearer than the near plane", {-2, -2, -6}, {2, 2, -0.05f}},
        {"eye well outside", {-2, -2, -9}, {2, 2, -5}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        UseModels({{"box", fixtures::EncodeBsm({fixtures::Box("Hull", "Scene Root", c.lo, c.hi)})}});
        ModelInstance instance;
        GetModelInstance(instance, "box");
        ASSERT_EQ(instance.nodes.size(), 1u);
        // The case says nothing about culling unless the loader has found the box to be closed.
        ASSERT_TRUE(instance.nodes[0].closedSurface);
        BindVertices();
        instance.nodes[0].diffuseTexture = TwoTexels({255, 255, 255, 255, 255, 255, 255, 255});
        GlNoteTextureOpaque(instance.nodes[0].diffuseTexture, true);
        // A perspective view replaces the parallel one of SetUp, to give the near plane and the
        // eye the places the cases count on.
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        gluPerspective(60, 1, 0.1, 100);
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        DrawModelInstance(instance);
        EXPECT_EQ(Centre(), (Pixel{255, 255, 255, 255}));
        // Culling must be on again even after a draw that had to show back faces.
        EXPECT_TRUE(glIsEnabled(GL_CULL_FACE));
        // The manager finds models by name, so without this the next round would get the previous
        // "box" from its slot.
        ReleaseAllModels();
        gSceneVertices.clear();
    }
}

TEST_F(ModelDrawTest, TheModelviewIsTheSameAfterADrawAsBefore) {
    // A chain four nodes deep, with pivots and angles that do not cancel one another, so that a
    // step not undone at some depth would show.
    std::vector<BsmMesh> meshes = {Cover("Hull", "Scene Root")};
    meshes[0].pivot = {0.5f, -2, 1};
    meshes.push_back(Cover("arm", "Hull"));
    meshes.back().pivot = {3, 1, -2};
    meshes.push_back(Cover("hand", "arm"));
    meshes.back().pivot = {-7, 0.25f, 4};
    meshes.push_back(Cover("finger", "hand"));
    UseModels({{"arm", fixtures::EncodeBsm(meshes)}});
    ModelInstance instance;
    GetModelInstance(instance, "arm");
    BindVertices();
    instance.position = {12, -40, 7};
    // A unit quaternion: 0.04 + 0.16 + 0.01 leaves 0.79 for w squared, whose root is 0.888819.
    instance.rotation = {0.2f, -0.4f, 0.1f, 0.888819f};
    SetNodeAngleZ(instance, "arm", 73);
    SetNodeAngleY(instance, "hand", -130);
    instance.nodes[3].angleX = 21;
    UpdateModelInstance(instance, 1);

    glLoadIdentity();
    glRotatef(35, 1, 0.3f, 0);
    glTranslatef(-200, 40, -90);
    const std::array<float, 16> before = Get(GL_MODELVIEW_MATRIX);
    // Drawn three times, so that an error left by each draw adds up.
    for (int i = 0; i < 3; ++i) DrawModelInstance(instance);
    const std::array<float, 16> after = Get(GL_MODELVIEW_MATRIX);
    // The translation is in the hundreds, so the comparison leaves room for float rounding.
    for (int k = 0; k < 16; ++k) EXPECT_NEAR(after[k], before[k], 1e-3f) << k;
}

}  // namespace
