/*
 * Puts one shared GL context into the same known state before a test and supplies what the tests
 * draw: textures, quads and a fixed camera. Quads gather in the global gSceneVertices, which SetUp
 * and TearDown both empty, so a batch range holds for one test only. Plain GL calls and recorded
 * ones are mixed here, so the record of GL state is dropped after a call that bypasses it.
 */
#include "tests/render/render_fixture.h"

namespace rendertest {

GLuint MakeTexture(int w, int h, const std::vector<uint8_t>& rgba) {
    GLuint t = 0;
    glGenTextures(1, &t);
    glBindTexture(GL_TEXTURE_2D, t);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    InvalidateGlState();  // the binding above went around the record
    return t;
}

GLuint SolidTexture(std::array<uint8_t, 4> rgba) { return MakeTexture(1, 1, {rgba.begin(), rgba.end()}); }

SurfaceBatch AppendQuad(float x0, float y0, float x1, float y1, float z, std::array<float, 2> uv,
                        std::array<float, 2> lightmapUv) {
    SurfaceBatch batch;
    batch.firstVertex = int32_t(gSceneVertices.size());
    batch.vertexCount = 6;
    // With x0 < x1 and y0 < y1 both triangles run counter-clockwise seen from +z. SetUp turns
    // culling on, so swapping one pair of bounds would make the quad vanish.
    const float corners[6][2] = {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y0}, {x1, y1}, {x0, y1}};
    for (const auto& c : corners) {
        SceneVertex v;
        v.position = {c[0], c[1], z};
        v.normal = {0, 0, 1};
        v.uv[0] = uv[0], v.uv[1] = uv[1];
        v.lightmapUv[0] = lightmapUv[0], v.lightmapUv[1] = lightmapUv[1];
        gSceneVertices.push_back(v);
    }
    return batch;
}

void LookAtUnitSquare() {
    glViewport(0, 0, kSize, kSize);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(-1, 1, -1, 1, -10, 10);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
}

std::array<uint8_t, 4> CentrePixel() {
    auto p = testsupport::ReadPixels(kSize / 2, kSize / 2, 1, 1);
    return {p[0], p[1], p[2], p[3]};
}

void RenderTest::SetUp() {
    ASSERT_TRUE(testsupport::EnsureGlContext(kSize, kSize));
    InvalidateGlState();
    gSceneVertices.clear();
    gSceneBufferReleased = false;
    LookAtUnitSquare();
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    GlSetEnabled(GlCap::DepthTest, true);
    GlDepthFunc(GL_LESS);
    GlSetEnabled(GlCap::CullFace, true);
    GlSetEnabled(GlCap::AlphaTest, false);
    GlSetEnabled(GlCap::Fog, false);
    GlTexEnvMode(GL_MODULATE);
    glColor4f(1, 1, 1, 1);
    // Drains errors left from before the test body, because TearDown fails a test on a pending
    // error.
    while (glGetError() != GL_NO_ERROR) {
    }
}

void RenderTest::TearDown() {
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
    // Unbound before the array is emptied, as the client pointers can still lead into
    // gSceneVertices.
    Scene empty;
    UnbindSceneVertices(empty);
    gSceneVertices.clear();
}

}  // namespace rendertest
