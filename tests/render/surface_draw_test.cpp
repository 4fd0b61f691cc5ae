/*
 * Draws hand-made quads through DrawSurfaceBatch and checks the GL state it leaves and the colours
 * that reach the picture, then checks how an object's lights fill GL's light slots. Each drawing
 * test first appends a quad to the shared gSceneVertices, then gives the returned batch its
 * textures and flags, binds the vertices and draws. The global gTwoPassLightmaps decides whether a
 * lightmap gets a pass of its own; a test that sets it puts it back to false at its end. Textures
 * are deleted before InvalidateGlState is called, because the deletion changes GL's bindings
 * directly.
 */
#include <GL/glew.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <tuple>

#include "tests/render/render_fixture.h"

namespace rendertest {
namespace {

// Only for names that yield a single value: one such as GL_VIEWPORT writes four and would run past
// v.
GLint GetInt(GLenum name) {
    GLint v = 0;
    glGetIntegerv(name, &v);
    return v;
}

// Answers for the client-active texture unit. While no buffer object is bound this is a real
// address in client memory, which is what lets a test compare it with a vertex field.
const void* TexCoordPointer() {
    void* p = nullptr;
    glGetPointerv(GL_TEXTURE_COORD_ARRAY_POINTER, &p);
    return p;
}

// ---------------------------------------------------------------------------- batch state
struct BatchCase {
    // Becomes the suffix of the test's name, so gtest needs it unique and made of letters, digits
    // and underscores.
    const char* name;
    // What goes in: the first five are copied to the batch, the last is passed to DrawSurfaceBatch
    // as its second argument.
    bool env, illum, additive, twoSided, lightmap, untextured;
    // What the batch leaves and how many times it draws its range.
    bool lighting, blend, texture2D, depthLess;
    // Illumination and a lightmap each add a draw, an environment map does not: EveryFlag expects
    // 1 + 1 + 1 = 3, UntexturedEnvironment only 1.
    int draws;
    // Used as an index into the test's `textures` array, so the order there must match.
    int boundTexture;  // 0 diffuse, 1 environment, 2 illumination, 3 lightmap
};

// The rows are positional: six inputs, four expected states, the draw count, the texture index.
// Depth function LESS is expected just where an illumination or lightmap pass follows the base
// draw, and texturing ends off wherever the batch is untextured or has an environment map.
const BatchCase kBatchCases[] = {
    {"Plain", false, false, false, false, false, false, false, true, true, false, 1, 0},
    {"AdditiveOnly", false, false, true, false, false, false, true, false, true, false, 1, 0},
    {"Lightmap", false, false, false, false, true, false, true, true, true, true, 2, 3},
    {"Illumination", false, true, false, false, false, false, true, true, true, true, 2, 2},
    {"TwoSided", false, false, false, true, false, false, false, true, true, false, 1, 0},
    {"EveryFlag", true, true, true, true, true, false, true, true, false, true, 3, 3},
    // Untextured, the base pass draws opaque white: nothing to blend.
    {"Untextured", false, false, false, false, false, true, false, false, false, false, 1, 0},
    // The environment map brings texturing back on for its draw, and off after it.
    {"UntexturedEnvironment", true, false, false, false, false, true, false, true, false, false, 1, 1},
};

class BatchState : public RenderTest, public testing::WithParamInterface<BatchCase> {};

// With every extra pass drawn as a pass of its own.
TEST_P(BatchState, LeavesTheDocumentedState) {
    const BatchCase& c = GetParam();
    // Without this the lightmap may be multiplied in by the second texture unit during the base
    // draw, and the expected count of 2 for Lightmap would not hold.
    gTwoPassLightmaps = true;
    const GLuint textures[4] = {SolidTexture({200, 100, 50, 255}), SolidTexture({10, 20, 30, 255}),
                                SolidTexture({0, 0, 90, 255}), SolidTexture({128, 255, 64, 255})};
    SurfaceBatch batch = AppendQuad(-0.5f, -0.5f, 0.5f, 0.5f, 0, {0.5f, 0.5f}, {0.5f, 0.5f});
    batch.diffuseTexture = textures[0];
    batch.environmentTexture = textures[1];
    batch.illuminationTexture = textures[2];
    batch.lightmapTexture = textures[3];
    batch.hasEnvironmentMap = c.env;
    batch.hasIllumination = c.illum;
    batch.additive = c.additive;
    batch.twoSided = c.twoSided;
    batch.hasLightmap = c.lightmap;

    Scene scene;
    // The scene has had no upload, so the arrays point into gSceneVertices itself. This comes
    // after AppendQuad, since growing the array can move it.
    BindSceneVertices(scene);
    GlDepthFunc(GL_LEQUAL);  // so that a pass which sets LESS shows
    // Starting values are chosen against the expected ones: lighting on, blending off, a ONE/ZERO
    // blend function and closed depth writes all differ from what a Plain batch must leave, so a
    // setting it forgets shows up.
    GlSetEnabled(GlCap::Lighting, true);
    GlSetEnabled(GlCap::Blend, false);
    GlBlendFunc(GL_ONE, GL_ZERO);
    GlDepthMask(false);

    GLuint query = 0;
    // This query target needs GL 3.0; on an older context the number of draws goes unchecked and
    // the state checks still run.
    const bool countPrimitives = GLEW_VERSION_3_0;
    if (countPrimitives) {
        glGenQueries(1, &query);
        glBeginQuery(GL_PRIMITIVES_GENERATED, query);
    }
    DrawSurfaceBatch(batch, c.untextured);
    if (countPrimitives) {
        glEndQuery(GL_PRIMITIVES_GENERATED);
        GLuint primitives = 0;
        glGetQueryObjectuiv(query, GL_QUERY_RESULT, &primitives);
        // The quad has two triangles, so Lightmap with its 2 draws gives 4. Primitives are counted
        // before culling and clipping, so the facing of the quad does not matter.
        EXPECT_EQ(primitives, GLuint(2 * c.draws)) << "two triangles per draw of the range";
        glDeleteQueries(1, &query);
    }

    EXPECT_EQ(glIsEnabled(GL_LIGHTING), GLboolean(c.lighting));
    EXPECT_EQ(glIsEnabled(GL_BLEND), GLboolean(c.blend));
    EXPECT_EQ(glIsEnabled(GL_TEXTURE_2D), GLboolean(c.texture2D));
    EXPECT_EQ(GetInt(GL_DEPTH_FUNC), c.depthLess ? GL_LESS : GL_LEQUAL);
    EXPECT_EQ(GetInt(GL_TEXTURE_BINDING_2D), GLint(textures[c.boundTexture]));
    // The same for every kind of batch.
    EXPECT_EQ(GetInt(GL_BLEND_SRC), GL_SRC_ALPHA);
    EXPECT_EQ(GetInt(GL_BLEND_DST), GL_ONE_MINUS_SRC_ALPHA);
    EXPECT_EQ(GetInt(GL_DEPTH_WRITEMASK), GL_TRUE);
    EXPECT_TRUE(glIsEnabled(GL_CULL_FACE));
    EXPECT_FALSE(glIsEnabled(GL_TEXTURE_GEN_S));
    EXPECT_FALSE(glIsEnabled(GL_TEXTURE_GEN_T));
    EXPECT_FALSE(glIsEnabled(GL_TEXTURE_GEN_R));
    GLint envMode = 0;
    glGetTexEnviv(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, &envMode);
    EXPECT_EQ(envMode, c.env ? GL_MODULATE : GL_REPLACE);
    // A lightmap pass reads the other coordinate set; the pointer has to be back on uv, or the
    // next batch's base pass would sample its diffuse texture with lightmap coordinates.
    EXPECT_EQ(TexCoordPointer(), static_cast<const void*>(&gSceneVertices[0].uv[0]));
    glDeleteTextures(4, textures);
    InvalidateGlState();
    gTwoPassLightmaps = false;
}

INSTANTIATE_TEST_SUITE_P(Kinds, BatchState, testing::ValuesIn(kBatchCases),
                         [](const auto& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------------------- pixels
// Texel 0 of both textures is what the uv set reads, texel 1 what the lightmap set reads: a
// pass that takes the wrong set, a missing lightmap pass or a wrong blend shows in the colour.
// Both ways of drawing the lightmap, from the buffer object and from client memory.
class LightmapPixels : public RenderTest, public testing::WithParamInterface<std::tuple<bool, bool>> {};

TEST_P(LightmapPixels, MultiplyTheBasePassByTheLightmapTexel) {
    const auto [useBuffer, twoPass] = GetParam();
    gTwoPassLightmaps = twoPass;
    // Stops the one-pass cases where the driver cannot do them; otherwise they would pass without
    // having tried that way.
    ASSERT_TRUE(twoPass || LightmapsInBasePass()) << "llvmpipe has a second texture unit";
    // Two texels wide, so u = 0.25 is the centre of texel 0 and u = 0.75 the centre of texel 1.
    // The quad below uses 0.25 for the diffuse texture and 0.75 for the lightmap.
    const GLuint diffuse = MakeTexture(2, 1, {200, 100, 50, 255, 10, 10, 10, 255});
    const GLuint lightmap = MakeTexture(2, 1, {255, 255, 255, 255, 128, 255, 64, 255});
    SurfaceBatch batch = AppendQuad(-1, -1, 1, 1, 0, {0.25f, 0.5f}, {0.75f, 0.5f});
    batch.diffuseTexture = diffuse;
    batch.lightmapTexture = lightmap;
    batch.hasLightmap = 1;

    Scene scene;
    if (useBuffer) {
        ASSERT_TRUE(GLEW_ARB_vertex_buffer_object);
        UploadSceneVertices(scene);
        ASSERT_NE(scene.vertexBuffer, 0u);
        // With a buffer still bound, GL would take later client-memory pointers as offsets into
        // it.
        EXPECT_EQ(GetInt(GL_ARRAY_BUFFER_BINDING), 0) << "the upload leaves buffer 0 bound";
    }
    BindSceneVertices(scene);
    DrawSurfaceBatch(batch, false);
    // The same state is expected from all four ways, so code that draws next need not know which
    // one was used.
    EXPECT_TRUE(glIsEnabled(GL_LIGHTING));
    EXPECT_TRUE(glIsEnabled(GL_BLEND));
    EXPECT_EQ(GetInt(GL_DEPTH_FUNC), GL_LESS);
    UnbindSceneVertices(scene);
    // glIsEnabled(GL_TEXTURE_2D) answers for the active unit only, so unit 1 is selected for the
    // question and unit 0 straight afterwards.
    glActiveTextureARB(GL_TEXTURE1_ARB);
    EXPECT_FALSE(glIsEnabled(GL_TEXTURE_2D)) << "the pass leaves the second unit off";
    glActiveTextureARB(GL_TEXTURE0_ARB);
    const auto p = CentrePixel();
    // Red is 200 · 128 / 255 = 100, green 100 · 255 / 255 = 100, blue 50 · 64 / 255 = 12. With no
    // lightmap, or with its white texel 0, the pixel would stay 200, 100, 50.
    EXPECT_NEAR(p[0], 200 * 128 / 255, 2);
    EXPECT_NEAR(p[1], 100, 2);
    EXPECT_NEAR(p[2], 50 * 64 / 255, 2);
    EXPECT_FALSE(glIsEnabled(GL_VERTEX_ARRAY));
    EXPECT_FALSE(glIsEnabled(GL_TEXTURE_COORD_ARRAY));
    EXPECT_EQ(GetInt(GL_ARRAY_BUFFER_BINDING), 0);
    if (scene.vertexBuffer) glDeleteBuffersARB(1, &scene.vertexBuffer);
    GLuint both[2] = {diffuse, lightmap};
    glDeleteTextures(2, both);
    InvalidateGlState();
    gTwoPassLightmaps = false;
}

INSTANTIATE_TEST_SUITE_P(Ways, LightmapPixels, testing::Combine(testing::Bool(), testing::Bool()),
                         [](const auto& info) {
                             // The tuple (true, false) becomes BufferOnePass.
                             return std::string(std::get<0>(info.param) ? "Buffer" : "ClientMemory") +
                                    (std::get<1>(info.param) ? "TwoPasses" : "OnePass");
                         });

// A panorama-like batch: no diffuse texture, so its look is the lightmap alone.
TEST_F(RenderTest, BatchWithoutDiffuseTextureShowsItsLightmap) {
    const GLuint lightmap = SolidTexture({30, 60, 90, 255});
    SurfaceBatch batch = AppendQuad(-1, -1, 1, 1, 0, {0.5f, 0.5f}, {0.5f, 0.5f});
    batch.lightmapTexture = lightmap;
    batch.hasLightmap = 1;
    Scene scene;
    BindSceneVertices(scene);
    DrawSurfaceBatch(batch, false);
    const auto p = CentrePixel();
    // The base has to count as white for the lightmap's own colour to come through: 255 · 30 / 255
    // = 30. A black base would give 0.
    EXPECT_NEAR(p[0], 30, 2);
    EXPECT_NEAR(p[1], 60, 2);
    EXPECT_NEAR(p[2], 90, 2);
    glDeleteTextures(1, &lightmap);
    InvalidateGlState();
}

// A batch whose textures are all opaque draws with blending and the alpha test off: the same
// pixels as the blended draw over whatever lies below, and the state says so.
TEST_F(RenderTest, OpaqueTexturesDrawUnblendedWithTheSamePixels) {
    const GLuint diffuse = MakeTexture(2, 1, {200, 100, 50, 255, 10, 10, 10, 255});
    const GLuint lightmap = MakeTexture(2, 1, {255, 255, 255, 255, 128, 255, 64, 255});
    SurfaceBatch batch = AppendQuad(-1, -1, 1, 1, 0, {0.25f, 0.5f}, {0.75f, 0.5f});
    batch.diffuseTexture = diffuse;
    batch.lightmapTexture = lightmap;
    Scene scene;
    // Indexed by `opaque`: 0 holds the picture drawn without the note, 1 the one drawn with it.
    std::vector<uint8_t> pixels[2];
    for (bool lightmapped : {false, true}) {
        batch.hasLightmap = lightmapped;
        for (bool opaque : {false, true}) {
            SCOPED_TRACE(std::string(lightmapped ? "lightmapped " : "plain ") + (opaque ? "opaque" : "unknown"));
            // The texels are the same in both rounds; only what is noted about them changes, so
            // any difference in state comes from the note.
            GlNoteTextureOpaque(diffuse, opaque);
            GlNoteTextureOpaque(lightmap, opaque);
            glClearColor(0.2f, 0.4f, 0.6f, 1);
            // Depth is cleared too, so that no round is tested against the quad the round before
            // left at the same z.
            glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
            // Switched on before each draw, so the opaque round shows that the draw itself turns
            // it off. Texels of alpha 1 pass the 0.001 threshold, so the test cannot change the
            // picture.
            GlSetEnabled(GlCap::AlphaTest, true);
            GlAlphaFunc(GL_GREATER, 0.001f);
            BindSceneVertices(scene);
            DrawSurfaceBatch(batch, false);
            EXPECT_EQ(glIsEnabled(GL_BLEND), GLboolean(!opaque));
            EXPECT_EQ(glIsEnabled(GL_ALPHA_TEST), GLboolean(!opaque));
            UnbindSceneVertices(scene);
            // 64 · 64 · 4 = 16384 bytes. RGBA rows are a multiple of four bytes long, so GL's
            // default pack alignment adds no padding.
            pixels[opaque].assign(size_t(kSize) * kSize * 4, 0);
            glReadPixels(0, 0, kSize, kSize, GL_RGBA, GL_UNSIGNED_BYTE, pixels[opaque].data());
        }
        EXPECT_EQ(pixels[0], pixels[1]);
    }
    // A texel below alpha 1 is not taken as opaque, so it still blends.
    const GLuint seeThrough = MakeTexture(1, 1, {200, 100, 50, 128});
    GlNoteTextureOpaque(seeThrough, false);
    batch.diffuseTexture = seeThrough;
    // With the lightmap off, the diffuse texture alone decides whether the batch blends.
    batch.hasLightmap = 0;
    BindSceneVertices(scene);
    DrawSurfaceBatch(batch, false);
    EXPECT_TRUE(glIsEnabled(GL_BLEND));
    EXPECT_TRUE(glIsEnabled(GL_ALPHA_TEST));
    UnbindSceneVertices(scene);
    GLuint all[3] = {diffuse, lightmap, seeThrough};
    // GL may hand out a deleted name again; a note left behind would make a new texture with
    // see-through texels count as opaque.
    for (GLuint t : all) GlNoteTextureOpaque(t, false);
    glDeleteTextures(3, all);
    InvalidateGlState();
}

// ---------------------------------------------------------------------------- lights
TEST_F(RenderTest, ObjectLightsTakeSlotsFromZeroAndNeverMoreThanTheDriverHas) {
    // Owns the lights; the objects below hold plain pointers to them, so this list has to outlive
    // them.
    std::vector<std::unique_ptr<SceneLight>> lights;
    for (int i = 0; i < 12; ++i) {
        auto l = std::make_unique<SceneLight>();
        l->position[0] = float(i);
        l->attenuationDistance = 552.8f;
        for (int k = 0; k < 4; ++k) l->ambient[k] = l->diffuse[k] = l->specular[k] = 0.5f;
        lights.push_back(std::move(l));
    }
    const int slots = MaxGlLights();
    // GL promises at least eight light slots.
    ASSERT_GE(slots, 8);
    // One count that fits and one above the guaranteed eight. With 8 slots, 12 lights use min(12,
    // 8) = 8 and the last four are left out.
    for (size_t count : {size_t(3), size_t(12)}) {
        SCOPED_TRACE(count);
        SceneObject object;
        for (size_t i = 0; i < count; ++i) object.lights.push_back(lights[i].get());
        // Off beforehand, so that EnableObjectLights has to be what switches it on.
        GlSetEnabled(GlCap::Lighting, false);
        EnableObjectLights(object);
        EXPECT_TRUE(glIsEnabled(GL_LIGHTING));
        const int used = std::min<int>(int(count), slots);
        for (int i = 0; i < slots; ++i) EXPECT_EQ(glIsEnabled(GLenum(GL_LIGHT0 + i)), GLboolean(i < used)) << i;
        GLfloat attenuation = 0, exponent = 0;
        glGetLightfv(GL_LIGHT0, GL_LINEAR_ATTENUATION, &attenuation);
        glGetLightfv(GL_LIGHT0, GL_SPOT_EXPONENT, &exponent);
        // The light's distance is scaled into GL's linear factor: 552.8 · 0.000002 = 0.0011056.
        EXPECT_FLOAT_EQ(attenuation, 552.8f * 0.000002f);
        EXPECT_FLOAT_EQ(exponent, 30);
        // Enabling a light past the driver's last slot would raise GL_INVALID_ENUM, which the loop
        // over valid slots cannot see.
        EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));

        DisableObjectLights(object);
        // Only the slots are released; lighting as a whole stays on for whatever draws next.
        EXPECT_TRUE(glIsEnabled(GL_LIGHTING));
        for (int i = 0; i < slots; ++i) EXPECT_FALSE(glIsEnabled(GLenum(GL_LIGHT0 + i))) << i;
    }
    SceneObject unlit;
    EnableObjectLights(unlit);
    EXPECT_TRUE(glIsEnabled(GL_LIGHTING)) << "an empty light list still switches lighting on";
}

}  // namespace
}  // namespace rendertest
