// The world at a fraction of the window: the 3D passes draw into a texture of the scene's
// size, which is then stretched over the whole window before the 2D layer is drawn at full
// size. A software rasterizer's time goes into shading pixels, so a scale of one half costs
// about a quarter of the fill; the stretch costs about one full-screen pass whatever the
// scale. Drawn through a framebuffer object, the scene needs neither a copy nor a clear of
// the window (the stretch covers every pixel); without one it draws into the window's
// bottom-left corner and is copied into the texture. The automatic scale steps through a
// few scales by the frame time.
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

bool HasFramebufferObjects() {
    return (GLEW_VERSION_3_0 || GLEW_ARB_framebuffer_object) && glGenFramebuffers && glBindFramebuffer &&
           glFramebufferTexture2D && glGenRenderbuffers && glBindRenderbuffer && glRenderbufferStorage &&
           glFramebufferRenderbuffer && glCheckFramebufferStatus;
}

// The scene's texture at w x h, clamped at its edges and filtered for the stretch, and bound;
// a resize gives the scene's framebuffer the new storage and a depth buffer to match. Leaves
// no renderbuffer bound and, after a resize, the window's framebuffer.
void SizeSceneTexture(Renderer& renderer, int32_t w, int32_t h) {
    if (!renderer.sceneTexture) glGenTextures(1, &renderer.sceneTexture);
    GlBindTexture(renderer.sceneTexture);
    if (renderer.sceneTextureWidth == w && renderer.sceneTextureHeight == h) return;
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGB, w, h, 0, GL_RGB, GL_UNSIGNED_BYTE, nullptr);
    renderer.sceneTextureWidth = w;
    renderer.sceneTextureHeight = h;
    if (!renderer.sceneFramebuffer || renderer.sceneFramebufferFailed) return;
    // A framebuffer made before holds the texture's old storage; it takes the new one here.
    GlBindFramebuffer(renderer.sceneFramebuffer);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, renderer.sceneTexture, 0);
    glBindRenderbuffer(GL_RENDERBUFFER, renderer.sceneDepthBuffer);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, w, h);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, renderer.sceneDepthBuffer);
    glBindRenderbuffer(GL_RENDERBUFFER, 0);
    if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
        renderer.sceneFramebufferFailed = true;
        os::LogLine("The scaled scene cannot be drawn into a texture; it is copied from the window");
    }
    GlBindFramebuffer(0);
}

// Binds the scene's framebuffer, its texture and depth buffer the scene's size; false where
// there are none or they cannot be drawn into. Leaves the scene's texture bound.
bool BindSceneFramebuffer(Renderer& renderer) {
    if (renderer.sceneFramebufferFailed || !HasFramebufferObjects()) return false;
    if (!renderer.sceneFramebuffer) {
        glGenFramebuffers(1, &renderer.sceneFramebuffer);
        glGenRenderbuffers(1, &renderer.sceneDepthBuffer);
        renderer.sceneTextureWidth = renderer.sceneTextureHeight = 0;  // attached at the next sizing
    }
    SizeSceneTexture(renderer, renderer.sceneWidth, renderer.sceneHeight);
    if (renderer.sceneFramebufferFailed) return false;
    GlBindFramebuffer(renderer.sceneFramebuffer);
    return true;
}

}  // namespace

float RenderScaleFromPercent(uint32_t percent) {
    if (percent == kRenderScaleAuto || percent > kMaxReducedRenderScalePercent) return 1.0f;
    return float(std::max(percent, kMinRenderScalePercent)) / 100.0f;
}

bool IsSoftwareRendererName(std::string_view name) {
    for (std::string_view soft : {"llvmpipe", "softpipe", "Software Rasterizer", "swrast", "SwiftShader", "SWR",
                                  "Microsoft Basic Render", "GDI Generic"}) {
        if (name.find(soft) != std::string_view::npos) return true;
    }
    return false;
}

void ConfigureRenderScale(Renderer& renderer, uint32_t percent) {
    renderer.autoScale = AutoRenderScale{};
    renderer.autoScale.on = percent == kRenderScaleAuto && renderer.softwareRenderer;
    renderer.renderScale = RenderScaleFromPercent(percent);
}

int NextAutoRenderScaleStep(int step, double meanFrame, double period) {
    step = std::clamp(step, 0, kAutoRenderScaleSteps - 1);
    if (!(period > 0) || !(meanFrame >= 0)) return step;
    if (meanFrame > period) return std::min(step + 1, kAutoRenderScaleSteps - 1);
    if (step > 0) {
        const double grow = double(kAutoRenderScales[step - 1]) / double(kAutoRenderScales[step]);
        if (meanFrame * grow * grow < period * 0.8) return step - 1;
    }
    return step;
}

void UpdateAutoRenderScale(Renderer& renderer, int64_t frameTicks, int64_t now, int64_t frequency) {
    AutoRenderScale& a = renderer.autoScale;
    if (!a.on || renderer.refreshPeriod <= 0 || frequency <= 0) return;
    const auto mean = AddToFrameWindow(a.window, frameTicks, now, frequency, kAutoRenderScaleWindowSeconds);
    if (!mean) return;
    int next = NextAutoRenderScaleStep(a.step, *mean, double(renderer.refreshPeriod));
    if (next < a.step && now < a.noStepUpBefore) next = a.step;
    if (next > a.step) a.noStepUpBefore = now + int64_t(kAutoRenderScaleHoldSeconds * double(frequency));
    a.step = next;
    renderer.renderScale = kAutoRenderScales[next];
}

void SetSceneViewport(Renderer& renderer) {
    if (!ScaleUsable(renderer)) {
        renderer.sceneWidth = renderer.width;
        renderer.sceneHeight = renderer.height;
        renderer.sceneInTexture = false;
    } else {
        renderer.sceneWidth = Scaled(renderer.width, renderer.renderScale);
        renderer.sceneHeight = Scaled(renderer.height, renderer.renderScale);
        renderer.sceneInTexture = BindSceneFramebuffer(renderer);
    }
    if (!renderer.sceneInTexture) GlBindFramebuffer(0);
    glViewport(0, 0, renderer.sceneWidth, renderer.sceneHeight);
}

// Expects Begin2D's state and leaves it so, but for blending (off) and the texture bound (the
// scene's); the texture environment modulating; restores the full viewport and leaves the
// window's framebuffer bound.
void StretchSceneOverWindow(Renderer& renderer) {
    if (renderer.sceneWidth == renderer.width && renderer.sceneHeight == renderer.height) return;
    GlSetEnabled(GlCap::Texture2D, true);
    if (renderer.sceneInTexture) {
        GlBindFramebuffer(0);
        GlBindTexture(renderer.sceneTexture);
    } else {
        SizeSceneTexture(renderer, renderer.sceneWidth, renderer.sceneHeight);
        glCopyTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, 0, 0, renderer.sceneWidth, renderer.sceneHeight);
    }
    renderer.sceneInTexture = false;
    glViewport(0, 0, renderer.width, renderer.height);

    GlSetEnabled(GlCap::Blend, false);
    GlSetEnabled(GlCap::AlphaTest, false);
    GlSetEnabled(GlCap::DepthTest, false);
    // The texels as they are: modulating by white gives the same, and on a software
    // rasterizer costs a tenth more of this full-window quad.
    GlTexEnvMode(GL_REPLACE);
    glColor4f(1, 1, 1, 1);  // the alpha written beside an RGB texture's colour
    glBegin(GL_QUADS);
    glTexCoord2f(0, 0); glVertex2f(-1, -1);
    glTexCoord2f(1, 0); glVertex2f(1, -1);
    glTexCoord2f(1, 1); glVertex2f(1, 1);
    glTexCoord2f(0, 1); glVertex2f(-1, 1);
    glEnd();
    GlTexEnvMode(GL_MODULATE);  // the queued quads and the overlay are coloured
    GlSetEnabled(GlCap::AlphaTest, true);
}
