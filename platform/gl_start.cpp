#include <GL/glew.h>
#include <SDL.h>

#include <string>
#include <vector>

#include "platform/platform.h"
#include "settings/settings.h"

namespace {

std::string GlString(GLenum name) {
    const GLubyte* text = glGetString(name);
    return text ? reinterpret_cast<const char*>(text) : "";
}

}  // namespace

// The snapshot edge follows the mode's height only: 1024, or 512 below 1024, 256 below 512.
int32_t SnapshotSizeFor(int32_t height) {
    if (height < 512) return 256;
    if (height < 1024) return 512;
    return 1024;
}

void StartOpenGl(Renderer& renderer) {
    os::LogLine("start init render");
    FrameClock& clock = renderer.clock;
    for (float& step : clock.history) step = 1.0f;
    clock.minFps = 10000;
    clock.maxFps = 0;
    renderer.fadeTimer = 0;

    if (renderer.window) SDL_GetWindowSize(renderer.window, &renderer.clientWidth, &renderer.clientHeight);
    CreateGlContext(renderer);
    InvalidateGlState();  // a new context starts from GL's defaults, not from what we recorded
    renderer.fadeAlpha = 1.0f;

    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    SwapFrame(renderer);

    renderer.sceneTexture = 0;  // made at the first scaled frame, in this context
    renderer.sceneTextureWidth = renderer.sceneTextureHeight = 0;
    const int32_t s = SnapshotSizeFor(renderer.height);
    renderer.snapshotSize = s;
    glGenTextures(1, &renderer.snapshotTexture);
    GlBindTexture(renderer.snapshotTexture);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    // Black, as a copy of the just-cleared screen would be; a copy would wait for the swap
    // and, on a software renderer, build its copy routine before the loading picture shows.
    const std::vector<uint8_t> black(size_t(s) * size_t(s) * 3, 0);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGB, s, s, 0, GL_RGB, GL_UNSIGNED_BYTE, black.data());
    GlTexEnvMode(GL_MODULATE);

    GlSetEnabled(GlCap::DepthTest, true);
    GlSetEnabled(GlCap::Texture2D, true);
    clock.timeScale = 50;

    glewExperimental = GL_TRUE;
    if (glewInit() != GLEW_OK) os::LogLine("Glew init failed!");

    renderer.maxTextureUnits = 0;
    glGetIntegerv(GL_MAX_TEXTURE_UNITS_ARB, &renderer.maxTextureUnits);
    renderer.softwareRenderer = IsSoftwareRendererName(GlString(GL_RENDERER));
    os::LogLine("Video card: " + GlString(GL_RENDERER));
    os::LogLine("Vendor: " + GlString(GL_VENDOR));
    os::LogLine("OpenGL version : " + GlString(GL_VERSION));
    os::LogLine("Max Texture Units: " + std::to_string(renderer.maxTextureUnits));

    if (GLEW_ARB_vertex_buffer_object) {
        renderer.vboSupported = 1;
        os::LogLine("VBO supported");
    } else {
        renderer.vboSupported = 0;
        os::LogLine("VBO not supported!");
    }

    renderer.occlusionQuerySupported = 0;
    renderer.occlusionCounterBits = 0;
    if (GLEW_ARB_occlusion_query && glGetQueryivARB) {
        glGetQueryivARB(GL_SAMPLES_PASSED_ARB, GL_QUERY_COUNTER_BITS_ARB, &renderer.occlusionCounterBits);
    }
    if (renderer.occlusionCounterBits < 1) {
        os::LogLine("ARB_Occlusion_querry not supported!");
    } else {
        renderer.occlusionQuerySupported = 1;
        os::LogLine("ARB_Occlusion_querry supported");
        os::LogLine("Occlussion querry bit: " + std::to_string(renderer.occlusionCounterBits));
    }
    os::LogLine("Model manager init");

    const double exponent = GammaExponentFor(gSettings.gamma);
    if (renderer.hostWindow) {
        // The display belongs to the host: the curve goes on the window's pixels instead.
        SetWindowGammaExponent(exponent);
        return;
    }
    // Only a saver that owns the screen touches its gamma; a window drawn beside the desktop
    // (the frame-capture tool) leaves the display as it is.
    if (!renderer.fullScreen) return;
    if (renderer.window) {
        ScreenArea covered;
        SDL_GetWindowPosition(renderer.window, &covered.x, &covered.y);
        SDL_GetWindowSize(renderer.window, &covered.width, &covered.height);
        SetGammaArea(covered);
    }
    SaveDisplayGamma();
    renderer.savedGamma = MeasureGammaExponent();
    os::LogLine("Old Gamma: " + os::FormatNumber(renderer.savedGamma));
    SetGammaExponent(exponent);
    os::LogLine("New Gamma: " + os::FormatNumber(exponent));
}
