#include <GL/glew.h>
#include <gtest/gtest.h>

#include <vector>

#include "effects/effects.h"
#include "platform/platform.h"
#include "tests/effects/particle_test_support.h"
#include "tests/support/gl_context.h"
#include "textures/textures.h"

namespace {

uint32_t WhiteTexture() {
    uint32_t name = 0;
    const uint8_t white[4] = {255, 255, 255, 255};
    glGenTextures(1, &name);
    glBindTexture(GL_TEXTURE_2D, name);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, white);
    return name;
}

// What the pixel at (x, y) of the 64 x 64 back buffer holds in red.
uint8_t Red(int x, int y) { return testsupport::ReadPixels(x, y, 1, 1)[0]; }

TEST(ParticleDrawing, DrawsAdditivelyFromClientMemoryAndTakesTheCameraFromTheModelview) {
    ASSERT_TRUE(testsupport::EnsureGlContext(64, 64));
    glViewport(0, 0, 64, 64);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glMatrixMode(GL_MODELVIEW);
    // Turned a quarter about the view axis: right is then the world's -y.
    glLoadIdentity();
    glRotatef(90, 0, 0, 1);
    InvalidateGlState();

    ParticleManager manager;
    manager.random = fixtures::ZeroRandom;
    EmitterDefinition half = fixtures::Emitter(0, 1, WhiteTexture());
    half.sizeBase = {0.5f, 0, 0};
    half.alphaStart = 50;  // (SRC_ALPHA, ONE) over black: half of white
    fixtures::Define(manager, "half", {half});
    DrawParticles(manager);
    EXPECT_NEAR(manager.right.y, -1, 1e-6);
    EXPECT_NEAR(manager.up.x, 1, 1e-6);
    EXPECT_NEAR(manager.viewAxis.z, -1, 1e-6);

    SpawnEmitters(manager, "half", {}, {});
    TickParticles(manager, {1.5f, 1.5f});
    // A buffer object left bound by other drawing must not capture the vertex pointers.
    gRenderer.vboSupported = 1;
    uint32_t buffer = 0;
    glGenBuffers(1, &buffer);
    glBindBuffer(GL_ARRAY_BUFFER, buffer);
    glBufferData(GL_ARRAY_BUFFER, 64, nullptr, GL_STATIC_DRAW);
    glEnable(GL_FOG);
    glEnable(GL_LIGHTING);
    InvalidateGlState();
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    DrawParticles(manager);

    EXPECT_NEAR(Red(32, 32), 128, 2);
    EXPECT_NEAR(Red(20, 44), 128, 2);
    EXPECT_EQ(Red(4, 4), 0);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));

    GLboolean depthWrites = GL_FALSE;
    glGetBooleanv(GL_DEPTH_WRITEMASK, &depthWrites);
    EXPECT_TRUE(depthWrites);
    for (GLenum off : {GL_FOG, GL_LIGHTING, GL_BLEND, GL_VERTEX_ARRAY, GL_COLOR_ARRAY, GL_TEXTURE_COORD_ARRAY})
        EXPECT_FALSE(glIsEnabled(off)) << off;
    glDeleteBuffers(1, &buffer);
    gRenderer.vboSupported = 0;
}

// The part of a sprite that shows comes from its texture as GL holds it (rows bottom first):
// a billboard's in each of its frames, a streak's over the whole strip; a blend under which
// a transparent texel adds its colour keeps the whole square.
TEST(ParticleDrawing, DefinitionsFindThePartOfTheirSpriteThatShows) {
    ASSERT_TRUE(testsupport::EnsureGlContext(64, 64));
    std::vector<uint8_t> rgba(32 * 16 * 4, 0);
    for (int y : {12, 13})
        for (int x : {1, 2}) rgba[size_t(y * 32 + x) * 4 + 3] = 255;
    uint32_t name = 0;
    glGenTextures(1, &name);
    glBindTexture(GL_TEXTURE_2D, name);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, 32, 16, 0, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
    InvalidateGlState();
    gTextureManager.textures = {{"Sprites/strip.tga", name}};

    EmitterDefinition board = fixtures::Emitter(0, 1), streak = fixtures::Emitter(1, 1), added = fixtures::Emitter(1, 1);
    board.frameCount = streak.frameCount = 2;
    added.blendSource = 1;  // GL_ONE
    ParticleDefinition definition{{board, streak, added}};
    for (EmitterDefinition& e : definition.emitters) e.sprite = "strip.tga";
    ResolveDefinitionTextures(definition);
    const SpriteBounds& b = definition.emitters[0].shown;
    const SpriteBounds& s = definition.emitters[1].shown;
    const SpriteBounds& a = definition.emitters[2].shown;
    EXPECT_FLOAT_EQ(b.u0, 0);
    EXPECT_FLOAT_EQ(b.u1, 7 / 16.f) << "frames 16 texels wide";
    EXPECT_FLOAT_EQ(s.u1, 7 / 32.f) << "the whole strip";
    EXPECT_FLOAT_EQ(s.v0, 8 / 16.f) << "rows 12 and 13 from the bottom";
    EXPECT_FLOAT_EQ(s.v1, 1);
    EXPECT_FLOAT_EQ(a.u1, 1);
    EXPECT_FLOAT_EQ(a.v0, 0);
    gTextureManager.textures.clear();
    glDeleteTextures(1, &name);
    InvalidateGlState();
}

}  // namespace
