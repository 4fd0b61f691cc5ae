#include <GL/glew.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "platform/platform.h"
#include "settings/settings.h"

namespace {

std::string GlString(GLenum name) {
    const GLubyte* text = glGetString(name);
    return text ? reinterpret_cast<const char*>(text) : "";
}

// A context that cannot draw (none made, an indirect one the server refuses, a driver that
// answers without rendering) would show a black window for ever: the clear colour of a
// pixel must come back. Only a back buffer is read, whose pixels are all ours; the frame
// cleared here is never shown.
std::string WhyTheContextCannotDraw(const Renderer& renderer) {
    if (renderer.window && !renderer.glContext) return "none could be made";
    if (GlString(GL_VERSION).empty()) return "no version string";
    GLint doubleBuffered = 0;
    glGetIntegerv(GL_DOUBLEBUFFER, &doubleBuffered);
    if (!doubleBuffered || renderer.clientWidth <= 0 || renderer.clientHeight <= 0) return {};
    glClearColor(0.25f, 0.5f, 0.75f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    uint8_t pixel[4] = {0, 0, 0, 0};
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, pixel);
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    const uint8_t want[3] = {64, 128, 191};
    for (int i = 0; i < 3; ++i) {
        if (std::abs(int(pixel[i]) - int(want[i])) > 12) return "a cleared pixel does not read back";
    }
    return {};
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

    if (renderer.window) {
        const ScreenArea area = SaverWindowArea(renderer);
        renderer.clientWidth = area.width;
        renderer.clientHeight = area.height;
    }
    CreateGlContext(renderer);
    InvalidateGlState();  // a new context starts from GL's defaults, not from what we recorded
    renderer.fadeAlpha = 1.0f;
    renderer.cannotDraw = false;
    if (!HostWindowGone(renderer)) {
        const std::string why = WhyTheContextCannotDraw(renderer);
        if (!why.empty()) {
            renderer.cannotDraw = true;
            os::ReportFailure("the OpenGL context cannot draw (" + why + ")");
            os::gRunMode = os::RunMode::Quit;
            os::PostQuit(0);
            return;
        }
    }

    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    SwapFrame(renderer);

    renderer.sceneTexture = 0;  // made at the first scaled frame, in this context
    renderer.sceneTextureWidth = renderer.sceneTextureHeight = 0;
    renderer.sceneFramebuffer = renderer.sceneDepthBuffer = 0;
    renderer.sceneFramebufferFailed = renderer.sceneInTexture = false;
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
    if (renderer.window) SetGammaArea(SaverWindowArea(renderer));
    SaveDisplayGamma();
    renderer.savedGamma = MeasureGammaExponent();
    os::LogLine("Old Gamma: " + os::FormatNumber(renderer.savedGamma));
    SetGammaExponent(exponent);
    os::LogLine("New Gamma: " + os::FormatNumber(exponent));
}
