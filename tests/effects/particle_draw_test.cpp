#include <GL/glew.h>
#include <gtest/gtest.h>

#include "effects/effects.h"
#include "platform/platform.h"
#include "tests/effects/particle_test_support.h"
#include "tests/support/gl_context.h"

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

}  // namespace
