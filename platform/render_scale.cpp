// The world at a fraction of the window: the 3D passes draw into the bottom-left corner of the
// back buffer, which is then copied into a texture and stretched over the whole window before
// the 2D layer is drawn at full size. A software rasterizer's time goes into shading pixels,
// so a scale of one half costs about a quarter of the fill.
#include <GL/glew.h>

#include <algorithm>
#include <cmath>

#include "platform/platform.h"

namespace {

bool ScaleUsable(const Renderer& renderer) {
    // The texture is the scene's exact size, clamped at its edges: a power-of-two texture
    // would filter the black beyond the copied corner into the last row and column.
    return renderer.renderScale < 1.0f && (GLEW_VERSION_2_0 || GLEW_ARB_texture_non_power_of_two);
}

int32_t Scaled(int32_t size, float scale) { return std::max(1, int32_t(std::lround(double(size) * scale))); }

}  // namespace

float RenderScaleFromPercent(uint32_t percent) {
    if (percent == 0 || percent >= 100) return 1.0f;
    return float(std::max(percent, kMinRenderScalePercent)) / 100.0f;
}

void SetSceneViewport(Renderer& renderer) {
    if (!ScaleUsable(renderer)) {
        renderer.sceneWidth = renderer.width;
        renderer.sceneHeight = renderer.height;
    } else {
        renderer.sceneWidth = Scaled(renderer.width, renderer.renderScale);
        renderer.sceneHeight = Scaled(renderer.height, renderer.renderScale);
    }
    glViewport(0, 0, renderer.sceneWidth, renderer.sceneHeight);
}

// Expects Begin2D's state and leaves it so, but for blending (off) and the texture bound (the
// scene's); restores the full viewport.
void StretchSceneOverWindow(Renderer& renderer) {
    if (renderer.sceneWidth == renderer.width && renderer.sceneHeight == renderer.height) return;
    const int32_t w = renderer.sceneWidth, h = renderer.sceneHeight;
    GlSetEnabled(GlCap::Texture2D, true);
    if (!renderer.sceneTexture) glGenTextures(1, &renderer.sceneTexture);
    GlBindTexture(renderer.sceneTexture);
    if (renderer.sceneTextureWidth != w || renderer.sceneTextureHeight != h) {
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGB, w, h, 0, GL_RGB, GL_UNSIGNED_BYTE, nullptr);
        renderer.sceneTextureWidth = w;
        renderer.sceneTextureHeight = h;
    }
    glCopyTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, 0, 0, w, h);
    glViewport(0, 0, renderer.width, renderer.height);

    GlSetEnabled(GlCap::Blend, false);
    GlSetEnabled(GlCap::AlphaTest, false);
    GlSetEnabled(GlCap::DepthTest, false);
    GlTexEnvMode(GL_MODULATE);
    glColor4f(1, 1, 1, 1);
    glBegin(GL_QUADS);
    glTexCoord2f(0, 0); glVertex2f(-1, -1);
    glTexCoord2f(1, 0); glVertex2f(1, -1);
    glTexCoord2f(1, 1); glVertex2f(1, 1);
    glTexCoord2f(0, 1); glVertex2f(-1, 1);
    glEnd();
    GlSetEnabled(GlCap::AlphaTest, true);
}
