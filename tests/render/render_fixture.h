// A real GL context and small hand-made scenes for the render tests.
#pragma once

#include <GL/glew.h>
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <vector>

#include "platform/platform.h"
#include "render/render.h"
#include "scene/scene.h"
#include "tests/support/gl_context.h"

namespace rendertest {

constexpr int kSize = 64;

// A texture of w × h RGBA texels, nearest filtering so that texel colours come through exactly.
GLuint MakeTexture(int w, int h, const std::vector<uint8_t>& rgba);
GLuint SolidTexture(std::array<uint8_t, 4> rgba);
// Appends a quad (two triangles) covering x0..x1, y0..y1 at depth z, facing +z, with texture
// coordinates (u, v) and lightmap coordinates (s, t) the same at every corner.
// Returns its batch range.
SurfaceBatch AppendQuad(float x0, float y0, float x1, float y1, float z, std::array<float, 2> uv,
                        std::array<float, 2> lightmapUv);
// Looks straight down −z at the square −1…1 (orthographic), depth range −10…10.
void LookAtUnitSquare();
// RGBA of the pixel at the centre of the viewport.
std::array<uint8_t, 4> CentrePixel();

class RenderTest : public testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;
};

}  // namespace rendertest
