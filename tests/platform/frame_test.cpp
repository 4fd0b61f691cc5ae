#include <GL/glew.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "platform/platform.h"
#include "settings/settings.h"
#include "tests/platform/frame_run.h"
#include "tests/support/gl_context.h"

namespace {

// ---------------------------------------------------------------------------- fixture
// One full-screen saver window at 1024x768 with OpenGL started, for the whole program.
std::vector<std::string> gStartupLog;

int64_t gCounter = 0;
// With 55 ticks to the second, one tick is exactly one step unit, so fades can be counted in whole
// frames.
const os::ClockSource kStepClock{
    [](int64_t* out) { *out = gCounter; return true; },
    [] { return int64_t(55); },  // one counter tick is one step unit
    [] { return uint32_t(gCounter * 1000 / 55); },
};

class SaverWindow : public testing::Environment {
public:
    void SetUp() override {
        auto logPath = std::filesystem::temp_directory_path() / "platform-startup.log";
        gSettings.gamma = 3;
        gRenderer.width = 1024;
        gRenderer.height = 768;
        gRenderer.bitsPerPixel = 32;
        gRenderer.fullScreen = true;
        gRenderer.window = CreateSaverWindow("Tindervale", 1024, 768);
        ASSERT_NE(gRenderer.window, nullptr);
        gRenderer.windowId = WindowNumber(gRenderer.window);
        os::OpenLog(logPath.string());
        StartOpenGl(gRenderer);
        os::CloseLog();
        std::ifstream in(logPath, std::ios::binary);
        for (std::string line; std::getline(in, line);) {
            if (!line.empty() && line.back() == '\r') line.pop_back();
            gStartupLog.push_back(line);
        }
        os::SetClockSource(&kStepClock);
    }
    void TearDown() override {
        os::SetClockSource(nullptr);
        RestoreDisplayGamma();
        ShutdownRenderer(gRenderer);
        DestroySaverWindow(gRenderer);
    }
};
// The initialiser registers the environment before the tests run; the pointer itself has no other
// use. GoogleTest owns the object and deletes it.
const auto* const kEnvironment = testing::AddGlobalTestEnvironment(new SaverWindow);


// Starts the frame clock as the main loop does, with every frame exactly one step unit.
void StartLoop() {
    os::SetClockSource(&kStepClock);  // a test that ran before may have put the system's back
    gRenderer.clock = FrameClock{};
    gRenderer.clock.qpcFrequency = 55;
    gRenderer.clock.qpcPrevious = gCounter;
    gRenderer.fadeTimer = 0;
    gRenderer.fadeAlpha = 1;
    gRenderer.quadQueue.clear();
    gTransitionPending = 0;
    gTransitionAlpha = 0;
    gFramePasses = FramePasses{};
}

void Frame() {
    ++gCounter;
    RenderFrame(gRenderer);
}

// What the screen shows at its centre, read in the 2D pass before the swap.
std::vector<uint8_t> gSeen;
// Installed as the overlay pass, which runs after the scene and the fade quads, so it sees the
// finished picture.
void ReadCentre() { gSeen = testsupport::ReadPixels(512, 384, 1, 1); }
void ClearTo(float r, float g, float b) {
    glClearColor(r, g, b, 1);
    glClear(GL_COLOR_BUFFER_BIT);
}

// ---------------------------------------------------------------------------- start-up
TEST(RenderScale, PercentsBelowTheFloorTakeItAndNoneDrawsAboveTheWindow) {
    // 0 is auto, which starts at the whole window; 80 to 99 are not offered and draw it too.
    const struct {
        uint32_t percent;
        float scale;
    } cases[] = {{0, 1.0f},   {100, 1.0f}, {250, 1.0f}, {50, 0.5f},  {25, 0.25f}, {10, 0.25f},
                 {1, 0.25f},  {79, 0.79f}, {80, 1.0f},  {90, 1.0f},  {99, 1.0f},  {75, 0.75f}};
    for (const auto& c : cases) EXPECT_FLOAT_EQ(RenderScaleFromPercent(c.percent), c.scale) << c.percent;
}

TEST(RenderScale, AutoIsOnlyForSoftwareRenderers) {
    EXPECT_TRUE(IsSoftwareRendererName("llvmpipe (LLVM 15.0.6, 256 bits)"));
    EXPECT_TRUE(IsSoftwareRendererName("softpipe"));
    EXPECT_TRUE(IsSoftwareRendererName("Software Rasterizer"));
    EXPECT_FALSE(IsSoftwareRendererName("AMD Radeon RX 6600 (radeonsi, navi23, LLVM 15.0.6, DRM 3.49, 6.1.0)"));
    EXPECT_FALSE(IsSoftwareRendererName("Mesa Intel(R) UHD Graphics 620 (KBL GT2)"));
    Renderer r;
    for (bool software : {false, true}) {
        r.softwareRenderer = software;
        ConfigureRenderScale(r, kRenderScaleAuto);
        EXPECT_EQ(r.autoScale.on, software);
        EXPECT_EQ(r.renderScale, 1.0f);
        ConfigureRenderScale(r, 50);
        EXPECT_FALSE(r.autoScale.on);
        EXPECT_EQ(r.renderScale, 0.5f);
    }
}

TEST(RenderScale, AutoStepsDownWhenFramesMissTheRefreshAndBackUpWithAMargin) {
    const double period = 1.0 / 60;
    // too slow: one step down, never past the last
    EXPECT_EQ(NextAutoRenderScaleStep(0, period * 1.05, period), 1);
    EXPECT_EQ(NextAutoRenderScaleStep(1, period * 2, period), 2);
    EXPECT_EQ(NextAutoRenderScaleStep(3, period * 2, period), 3);
    // fits, but would not fit the larger scale with a fifth to spare: stays
    EXPECT_EQ(NextAutoRenderScaleStep(1, period * 0.5, period), 1);  // 0.5 × (1/0.75)² = 0.89
    EXPECT_EQ(NextAutoRenderScaleStep(0, period * 0.1, period), 0);
    // would fit: one step up
    EXPECT_EQ(NextAutoRenderScaleStep(1, period * 0.4, period), 0);  // 0.71
    EXPECT_EQ(NextAutoRenderScaleStep(3, period * 0.5, period), 2);  // 0.72
}

TEST(RenderScale, AutoMovesTheScaleAfterAWindowAndHoldsOffStepsUpAfterAStepDown) {
    Renderer r;
    r.softwareRenderer = true;
    ConfigureRenderScale(r, kRenderScaleAuto);
    const int64_t f = 1'000'000;  // counter units a second
    r.refreshPeriod = f / 60;
    int64_t now = 1000;
    auto run = [&](double seconds, int64_t frame) {
        RunFrames(now, seconds, frame, r.refreshPeriod, f, [&](int64_t t, int64_t at) { UpdateAutoRenderScale(r, t, at, f); });
    };
    run(kAutoRenderScaleWindowSeconds - 0.5, f / 30);
    EXPECT_EQ(r.renderScale, 1.0f) << "not before a whole window";
    run(1.0, f / 30);
    EXPECT_EQ(r.renderScale, 0.75f);
    run(kAutoRenderScaleWindowSeconds + 0.1, f / 30);
    EXPECT_EQ(r.renderScale, 0.6f);
    // fast frames, but the hold after the last step down keeps the scale for a while
    run(kAutoRenderScaleHoldSeconds - 2 * kAutoRenderScaleWindowSeconds, f / 200);
    EXPECT_EQ(r.renderScale, 0.6f);
    run(kAutoRenderScaleHoldSeconds, f / 200);
    EXPECT_EQ(r.renderScale, 1.0f);
    // off: nothing moves
    ConfigureRenderScale(r, 100);
    run(3 * kAutoRenderScaleWindowSeconds, f / 10);
    EXPECT_EQ(r.renderScale, 1.0f);
}

TEST(StartOpenGl, LogsTheStartupLinesInOrder) {
    const std::vector<std::string> prefixes = {
        "start init render", "Video card: ", "Vendor: ", "OpenGL version : ", "Max Texture Units: ",
        "VBO supported", "ARB_Occlusion_querry supported", "Occlussion querry bit: ",
        "Model manager init", "Old Gamma: ", "New Gamma: 1"};
    // Comparing the sizes first makes an extra or absent line fail and keeps the indexing below in
    // range.
    ASSERT_EQ(gStartupLog.size(), prefixes.size());
    for (size_t i = 0; i < prefixes.size(); ++i) {
        EXPECT_EQ(gStartupLog[i].rfind(prefixes[i], 0), 0u) << gStartupLog[i];
    }
    // The prefix check would also accept a longer number such as 1.5, so the last line is compared
    // in full.
    EXPECT_EQ(gStartupLog.back(), "New Gamma: 1");
    EXPECT_EQ(gRenderer.vboSupported, 1);
    EXPECT_EQ(gRenderer.occlusionQuerySupported, 1);
    EXPECT_GT(gRenderer.occlusionCounterBits, 0);
}

TEST(StartOpenGl, SnapshotEdgeFollowsTheModeHeight) {
    // The edge is the largest power of two not above the height: 864 gives 512, and 480 gives 256.
    const std::pair<int, int> cases[] = {{1024, 1024}, {864, 512}, {768, 512}, {600, 512}, {480, 256}, {1200, 1024}};
    for (auto [height, edge] : cases) EXPECT_EQ(SnapshotSizeFor(height), edge) << height;
    GLint width = 0, height = 0, format = 0;
    glBindTexture(GL_TEXTURE_2D, gRenderer.snapshotTexture);
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &width);
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_HEIGHT, &height);
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_INTERNAL_FORMAT, &format);
    EXPECT_EQ(width, 512);
    EXPECT_EQ(height, 512);
}

TEST(RunFrameTiming, TheFadeQuadBindsTheSnapshotTextureWhateverItsName) {
    StartLoop();
    const uint32_t saved = gRenderer.snapshotTexture;
    gRenderer.snapshotTexture = 7;  // a context where other textures were made first
    RunFrameTiming(gRenderer);
    // The real name goes back before the assertion, because a failed ASSERT leaves the test at
    // once and later tests would keep the 7.
    gRenderer.snapshotTexture = saved;
    ASSERT_EQ(gRenderer.quadQueue.size(), 1u);
    EXPECT_EQ(gRenderer.quadQueue[0].texture, 7u);
    EXPECT_EQ(gRenderer.quadQueue[0].alpha, 1.0f);
    // The queued quad names a texture this test made up, so it must not reach a later draw.
    gRenderer.quadQueue.clear();
}

// ---------------------------------------------------------------------------- 2D layer
TEST(Begin2D, SetsAndEnd2DRestoresTheState) {
    GLint projectionDepth = 0, modelviewDepth = 0;
    glGetIntegerv(GL_PROJECTION_STACK_DEPTH, &projectionDepth);
    glGetIntegerv(GL_MODELVIEW_STACK_DEPTH, &modelviewDepth);
    glEnable(GL_LIGHTING);
    glEnable(GL_CULL_FACE);
    InvalidateGlState();  // the two calls above went behind the record's back
    Begin2D();
    EXPECT_FALSE(glIsEnabled(GL_LIGHTING));
    EXPECT_TRUE(glIsEnabled(GL_TEXTURE_2D));
    EXPECT_FALSE(glIsEnabled(GL_CULL_FACE));
    EXPECT_TRUE(glIsEnabled(GL_BLEND));
    EXPECT_TRUE(glIsEnabled(GL_ALPHA_TEST));
    EXPECT_FALSE(glIsEnabled(GL_DEPTH_TEST));
    GLint src = 0, dst = 0;
    glGetIntegerv(GL_BLEND_SRC, &src);
    glGetIntegerv(GL_BLEND_DST, &dst);
    EXPECT_EQ(src, GL_SRC_ALPHA);
    EXPECT_EQ(dst, GL_ONE_MINUS_SRC_ALPHA);
    float m[16];
    glGetFloatv(GL_PROJECTION_MATRIX, m);
    for (int i = 0; i < 16; ++i) EXPECT_EQ(m[i], i % 5 == 0 ? 1.0f : 0.0f);
    End2D();
    EXPECT_FALSE(glIsEnabled(GL_BLEND));
    EXPECT_FALSE(glIsEnabled(GL_ALPHA_TEST));
    EXPECT_TRUE(glIsEnabled(GL_DEPTH_TEST));
    EXPECT_TRUE(glIsEnabled(GL_CULL_FACE));
    GLint mode = 0, p = 0, mv = 0;
    glGetIntegerv(GL_MATRIX_MODE, &mode);
    glGetIntegerv(GL_PROJECTION_STACK_DEPTH, &p);
    glGetIntegerv(GL_MODELVIEW_STACK_DEPTH, &mv);
    EXPECT_EQ(mode, GL_MODELVIEW);
    EXPECT_EQ(p, projectionDepth);
    EXPECT_EQ(mv, modelviewDepth);
}

TEST(QuadQueue, DrawsInQueueOrderWithEachQuadsBlendAndEmptiesTheQueue) {
    ClearTo(0, 0, 0);
    Begin2D();
    // Opaque red replaces, then half-transparent green mixes over it; the other order
    // would leave pure red.
    QueueOverlayQuad(gRenderer, 0, 0, 1, 1, 1, 0, 0, 1, 0, GL_ONE, GL_ZERO);
    // The sizes are half-extents, so this quad covers x 256 to 768 and y 192 to 576: the centre
    // pixel lies inside and (10, 10) outside. Half green over full red leaves about 128 in both
    // channels.
    QueueOverlayQuad(gRenderer, 0, 0, 0.5f, 0.5f, 0, 1, 0, 0.5f, 0, GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    DrawQuadQueue(gRenderer);
    End2D();
    EXPECT_TRUE(gRenderer.quadQueue.empty());
    std::vector<uint8_t> centre = testsupport::ReadPixels(512, 384, 1, 1);
    EXPECT_NEAR(centre[0], 128, 2);
    EXPECT_NEAR(centre[1], 128, 2);
    EXPECT_EQ(centre[2], 0);
    std::vector<uint8_t> corner = testsupport::ReadPixels(10, 10, 1, 1);  // outside the small quad
    EXPECT_EQ(corner[0], 255);
    EXPECT_EQ(corner[1], 0);
}

// ---------------------------------------------------------------------------- frames
// The snapshot texture in one colour, so that what a frame leaves in it shows.
void FillSnapshotTexture(uint8_t red, uint8_t green, uint8_t blue) {
    const size_t s = size_t(gRenderer.snapshotSize);
    std::vector<uint8_t> texels(s * s * 3);
    for (size_t i = 0; i < texels.size(); i += 3) {
        texels[i] = red;
        texels[i + 1] = green;
        texels[i + 2] = blue;
    }
    GlBindTexture(gRenderer.snapshotTexture);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, GLsizei(s), GLsizei(s), GL_RGB, GL_UNSIGNED_BYTE, texels.data());
}

// At half scale the fade comes after the room is stretched over the window, which must leave
// the queued quads their colour: the fade is the snapshot texture turned black, and white
// texels would show through a quad drawn with them as they are.
TEST(RenderFrame, FadesInFromBlackOverAboutOnePointTwoSeconds) {
    FillSnapshotTexture(255, 255, 255);
    for (const float scale : {1.0f, 0.5f}) {
        SCOPED_TRACE(scale);
        StartLoop();
        gRenderer.renderScale = scale;
        gFramePasses.drawOpaquePass = [] { ClearTo(1, 1, 1); };
        gFramePasses.drawOverlay = ReadCentre;
        std::vector<int> brightness;
        for (int i = 0; i < 100; ++i) {
            Frame();
            brightness.push_back(gSeen[0]);
        }
        EXPECT_EQ(brightness[0], 0);
        EXPECT_EQ(brightness[2], 0);
        int firstWhite = -1;
        for (int i = 1; i < 100; ++i) {
            EXPECT_GE(brightness[i], brightness[i - 1]) << "frame " << i;
            if (firstWhite < 0 && brightness[i] == 255) firstWhite = i;
        }
        // 55 frames make a second at one step unit each.
        EXPECT_NEAR(firstWhite / 55.0, 1.2, 0.1);
        EXPECT_TRUE(gRenderer.quadQueue.empty());
    }
    gRenderer.renderScale = 1.0f;
}

// At half scale the snapshot (512 texels square) is larger than the scene (512x384): it is
// drawn in the window, and the room after it in the scene's own target again.
TEST(RenderFrame, TransitionCapturesTheOpaquePassAndCrossFades) {
    for (const float scale : {1.0f, 0.5f}) {
        SCOPED_TRACE(scale);
        FillSnapshotTexture(255, 0, 0);
        StartLoop();
        gRenderer.renderScale = scale;
        gRenderer.fadeAlpha = 0;  // past the start-up fade
        gFramePasses.drawSnapshotWorld = [] { ClearTo(0, 0, 1); };
        gFramePasses.drawOpaquePass = [] { ClearTo(1, 1, 1); };
        gFramePasses.drawOverlay = ReadCentre;

        Frame();
        EXPECT_EQ(gSeen[0], 255);  // no capture, the snapshot quad has alpha <= 0
        gTransitionPending = 1;
        Frame();
        EXPECT_EQ(gTransitionPending, 0);
        EXPECT_FLOAT_EQ(gTransitionAlpha, 1.2f);
        EXPECT_EQ(gSeen[0], 0);  // the blue snapshot covers the room
        EXPECT_EQ(gSeen[2], 255);

        std::vector<uint8_t> texels(512 * 512 * 3);
        glBindTexture(GL_TEXTURE_2D, gRenderer.snapshotTexture);
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glGetTexImage(GL_TEXTURE_2D, 0, GL_RGB, GL_UNSIGNED_BYTE, texels.data());
        EXPECT_EQ(texels[0], 0);
        EXPECT_EQ(texels[2], 255);
        EXPECT_EQ(texels[texels.size() - 3], 0);
        EXPECT_EQ(texels[texels.size() - 1], 255);

        Frame();
        EXPECT_NEAR(gTransitionAlpha, 1.19f, 1e-4);
        for (int i = 0; i < 300; ++i) Frame();  // far below zero: the room again, unchanged
        EXPECT_LT(gTransitionAlpha, -1.5f);
        EXPECT_EQ(gSeen[0], 255);
        EXPECT_EQ(gSeen[2], 255);
    }
    gRenderer.renderScale = 1.0f;
}

// Each frame's scene covers the whole window whatever the scale was the frame before, drawn
// into the scene's texture or, where that cannot be, into the window's corner and copied.
TEST(RenderFrame, EveryScaleShowsTheFramesSceneOverTheWholeWindow) {
    static uint8_t shade = 0;
    for (const bool intoTexture : {true, false}) {
        SCOPED_TRACE(intoTexture ? "drawn into the texture" : "copied from the window");
        gRenderer.sceneFramebufferFailed = !intoTexture;
        StartLoop();
        gRenderer.fadeAlpha = 0;
        gFramePasses.drawOpaquePass = [] { ClearTo(0, float(shade) / 255, 0); };
        gFramePasses.drawOverlay = [] {
            gSeen.clear();
            for (const auto& [x, y] : {std::pair{0, 0}, {1023, 767}, {1023, 0}, {512, 384}}) {
                const std::vector<uint8_t> p = testsupport::ReadPixels(x, y, 1, 1);
                gSeen.push_back(p[1]);
            }
        };
        for (const float scale : {0.75f, 0.5f, 1.0f, 0.6f, 0.5f, 0.75f}) {
            SCOPED_TRACE(scale);
            shade = uint8_t(shade + 40);
            gRenderer.renderScale = scale;
            Frame();
            for (uint8_t green : gSeen) EXPECT_EQ(green, shade);
        }
        if (intoTexture) {
            EXPECT_NE(gRenderer.sceneFramebuffer, 0u);  // the driver has framebuffer objects
        }
    }
    gRenderer.sceneFramebufferFailed = false;
    gRenderer.renderScale = 1.0f;
}

}  // namespace
