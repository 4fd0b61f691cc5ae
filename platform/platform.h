// The rendering platform: the saver window and its GL context, the display mode, the frame
// clock, GL start-up, the composition of every frame and the display gamma.
#pragma once

#include <cstdint>
#include <iterator>
#include <optional>
#include <string_view>
#include <vector>

#include "os/os.h"

// The saver's own window as the system's backend knows it: an SDL window on Linux, a
// window handle on Windows. Only platform/ and the tools' own set-up look inside.
#ifdef _WIN32
struct HWND__;
using NativeWindow = HWND__*;
#else
struct SDL_Window;
using NativeWindow = SDL_Window*;
#endif

// ---------------------------------------------------------------------------- frame clock
// dt is the frame step in units of 1/55 s (1/50 s with the millisecond fallback), averaged
// over 16 frames; every animation rate is multiplied by it.
struct FrameClock {
    float dt = 0;
    float timeScale = 50;
    float history[15] = {1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1};  // oldest first
    int64_t qpcFrequency = 0;
    int64_t qpcPrevious = 0;
    float lastTickSeconds = 0;
    float frameCounter = 0;
    float lastFpsSeconds = 0;
    float fps = 0;
    float minFps = 10000;
    float maxFps = 0;
};

// The local time of this frame and the countdown to Christmas (or, after it, the New Year).
struct LocalClock {
    os::SystemTime now;
    int32_t daysLeft = 0;
    int32_t hoursLeft = 0;
    int32_t minutesLeft = 0;
    int32_t secondsLeft = 0;
};
extern LocalClock gLocalClock;

void UpdateCountdown(LocalClock& clock);

// ---------------------------------------------------------------------------- 2D layer
// A screen quad waiting for the 2D pass, in normalized device coordinates.
struct OverlayQuad {
    float x = 0, y = 0;
    float halfWidth = 0, halfHeight = 0;
    float red = 1, green = 1, blue = 1, alpha = 1;
    uint32_t blendSource = 0, blendDest = 0;  // GL blend factors
    uint32_t texture = 0;                     // GL texture name
};

// ---------------------------------------------------------------------------- renderer
// The automatic render scale: on a software renderer, when the frames of the last few
// seconds took longer than the display's refresh period, the room steps down to the next
// scale of kAutoRenderScales, and back up once the frames would fit at the larger one with a
// margin; see UpdateAutoRenderScale.
inline constexpr float kAutoRenderScales[] = {1.0f, 0.75f, 0.6f, 0.5f};
inline constexpr int kAutoRenderScaleSteps = int(std::size(kAutoRenderScales));
// A few seconds of the saver loop's frames, their own times summed (performance counter).
struct FrameTimeWindow {
    int64_t start = 0;  // performance counter at the window's start; 0: not started
    int64_t work = 0;
    int32_t frames = 0;
};
// Adds a frame `frameTicks` long that ended at `now`; once the window spans `seconds`, gives
// its mean frame time and starts a new one. The frame that starts a window is not counted: it
// may be the first at a new scale, which builds the rasterizer's code.
std::optional<double> AddToFrameWindow(FrameTimeWindow& window, int64_t frameTicks, int64_t now, int64_t frequency,
                                       double seconds);

struct AutoRenderScale {
    bool on = false;
    int step = 0;                // index into kAutoRenderScales
    FrameTimeWindow window;
    int64_t noStepUpBefore = 0;  // performance counter
};

// Whether the opaque pass hands its work to the rasterizer in parts: a software rasterizer's
// threads then shade the first objects while the rest are issued, which shortens a long
// frame, and every part costs processor time of its own. Decided from the frames' own times:
// see UpdateDrawInParts.
struct DrawInParts {
    bool on = true;
    FrameTimeWindow window;
    int64_t holdUntil = 0;  // performance counter; no turning off before it
};

struct Renderer {
    NativeWindow window = nullptr;
    unsigned long hostWindow = 0;  // the X window drawn into when a host owns it; 0 otherwise
    void* glContext = nullptr;
    uint32_t windowId = 0;
    bool pixelFormatFailed = false;  // no GL visual could be had for the window (CreateSaverWindow)
    bool cannotDraw = false;  // the context StartOpenGl made draws nothing: the run is ending
    int32_t clientWidth = 0, clientHeight = 0;
    int32_t width = 0, height = 0, bitsPerPixel = 0;
    bool fullScreen = false;

    FrameClock clock;
    float fadeTimer = 0;
    float fadeAlpha = 0;
    os::Point cursorCurrent, cursorPrevious;
    bool resampleCursor = true;

    uint32_t snapshotTexture = 0;
    int32_t snapshotSize = 0;

    // The 3D passes draw at renderScale of the window (1: the whole window) into
    // sceneTexture itself, through sceneFramebuffer with a depth buffer of its own, or where
    // the driver has no framebuffer objects into a sceneWidth x sceneHeight corner of the
    // window copied into it; the texture is then stretched over the window.
    float renderScale = 1.0f;
    AutoRenderScale autoScale;  // on: renderScale follows the frame time (see below)
    int32_t sceneWidth = 0, sceneHeight = 0;
    uint32_t sceneTexture = 0;
    int32_t sceneTextureWidth = 0, sceneTextureHeight = 0;
    uint32_t sceneFramebuffer = 0, sceneDepthBuffer = 0;
    bool sceneFramebufferFailed = false;  // incomplete once: the corner and the copy from then on
    bool sceneInTexture = false;          // this frame's 3D passes draw into sceneTexture
    std::vector<OverlayQuad> quadQueue;

    int32_t maxTextureUnits = 0;
    uint8_t vboSupported = 0;
    uint8_t occlusionQuerySupported = 0;
    int32_t occlusionCounterBits = 0;

    double savedGamma = 1.0;

    // The saver loop's frame cap, in performance-counter units; 0 when the swap itself
    // waits for the display.
    int64_t framePeriod = 0;
    int64_t frameDeadline = 0;
    // The display's refresh period in performance-counter units, whether or not the loop
    // paces itself (0 until the window's pacing starts).
    int64_t refreshPeriod = 0;
    DrawInParts drawInParts;
    // GL_RENDERER names a rasterizer that runs on the processor (Mesa's llvmpipe and the like).
    bool softwareRenderer = false;
};
extern Renderer gRenderer;

// Camera-transition snapshot: raised by the camera path, cleared by the capture.
extern uint8_t gTransitionPending;
extern float gTransitionAlpha;

// ---------------------------------------------------------------------------- render scale
// The setting in percent of the window's width and height. 0 is "auto": the automatic scale
// on a software renderer, the whole window on any other. 80 to 99 are not offered: stretching
// the scene costs about one full-screen pass at any scale, more than such a scale saves, so
// they draw the whole window, as 100 and above do; anything below the floor is the floor.
inline constexpr uint32_t kRenderScaleAuto = 0;
inline constexpr uint32_t kMinRenderScalePercent = 25;
inline constexpr uint32_t kMaxReducedRenderScalePercent = 79;
float RenderScaleFromPercent(uint32_t percent);
// The scale to start with and whether it is automatic, once GL has said what it is
// (softwareRenderer).
void ConfigureRenderScale(Renderer& renderer, uint32_t percent);
// Whether a GL_RENDERER string names a software rasterizer.
bool IsSoftwareRendererName(std::string_view name);
// The automatic scale's step after a window of frames whose own times averaged `meanFrame`
// against the refresh period `period` (any one unit): one step down (to a smaller scale) when
// the frames took longer than the period, one step up when they would still fit in four
// fifths of it at the larger scale (their time grown by the ratio of the areas), else the same.
int NextAutoRenderScaleStep(int step, double meanFrame, double period);
// Called by the saver loop after every frame with the frame's own time (performance-counter
// units of `frequency` a second, the pacing's sleep left out): collects a window of kAutoRenderScaleWindowSeconds and then moves
// renderScale by NextAutoRenderScaleStep. A step down holds off steps up for
// kAutoRenderScaleHoldSeconds. Nothing while the automatic scale is off.
inline constexpr double kAutoRenderScaleWindowSeconds = 3.0;
inline constexpr double kAutoRenderScaleHoldSeconds = 12.0;
void UpdateAutoRenderScale(Renderer& renderer, int64_t frameTicks, int64_t now, int64_t frequency);
// Where the 3D passes draw: the window, or at the scale where the driver can stretch it
// (textures of any size), sceneTexture through its framebuffer, else the window's corner.
// Sets the viewport; the frame's clear comes after it.
void SetSceneViewport(Renderer& renderer);
// Stretches the scaled scene over the whole window, drawing into the window from then on;
// nothing when the scene had the window.
void StretchSceneOverWindow(Renderer& renderer);

// ---------------------------------------------------------------------------- GL state
// The GL state the passes change, as last set through the setters below. Each setter issues
// its GL call only when the value differs from the one recorded; a field is unknown (-1 or
// 0xFFFFFFFF) until first set. Code that changes any of this state directly (a library call,
// a draw written elsewhere) must call InvalidateGlState afterwards.
enum class GlCap : uint8_t {
    Blend, AlphaTest, Lighting, Texture2D, CullFace, DepthTest, Fog, TexGenS, TexGenT, TexGenR, Count
};
enum class GlClientArray : uint8_t { Vertex, Normal, TexCoord, Color, Count };
// The second texture unit's coordinate array has its own switch: see GlSecondTexCoordArray.
inline constexpr uint32_t kGlUnknown = 0xFFFFFFFFu;

struct GlState {
    int8_t enabled[int(GlCap::Count)] = {-1, -1, -1, -1, -1, -1, -1, -1, -1, -1};
    int8_t clientArrays[int(GlClientArray::Count)] = {-1, -1, -1, -1};
    bool textureKnown = false;
    uint32_t texture = 0;  // GL_TEXTURE_2D binding
    uint32_t blendSource = kGlUnknown, blendDest = kGlUnknown;
    uint32_t depthFunc = kGlUnknown;
    int8_t depthMask = -1;
    int8_t colourMask = -1;  // all four channels written or none
    uint32_t alphaFunc = kGlUnknown;
    float alphaReference = -1;
    uint32_t texEnvMode = kGlUnknown;
    bool arrayBufferKnown = false;
    uint32_t arrayBuffer = 0;
    bool framebufferKnown = false;
    uint32_t framebuffer = 0;  // GL_FRAMEBUFFER binding, 0: the window's
    bool texCoordKnown = false;  // the texture-coordinate array pointer
    const void* texCoordBase = nullptr;
    uint32_t texCoordOffset = 0;
    int32_t texCoordStride = 0;
    // The second texture unit: 2D texturing with `secondTexture` bound when it is not 0, off
    // when it is; and its coordinate array. The active units stay the first ones between calls.
    bool secondUnitKnown = false;
    uint32_t secondTexture = 0;
    bool secondTexCoordKnown = false;
    const void* secondTexCoordPointer = nullptr;  // null: the array is off
    int8_t secondUnitAddsReflection = -1;  // see GlSecondUnitAddsReflection
    uint64_t issuedCalls = 0;  // GL calls the setters made; kept across invalidation
};
extern GlState gGlState;

void InvalidateGlState();
// Forgets only the vertex-array state: client arrays, array buffer and coordinate pointers.
void InvalidateGlArrays();
void GlSetEnabled(GlCap cap, bool on);
void GlSetClientArray(GlClientArray array, bool on);
void GlBindTexture(uint32_t texture);
void GlBlendFunc(uint32_t source, uint32_t dest);
void GlDepthFunc(uint32_t func);
void GlDepthMask(bool write);
void GlColourMask(bool write);
void GlAlphaFunc(uint32_t func, float reference);
void GlTexEnvMode(uint32_t mode);
// Needs the buffer-object entry points (GLEW started, the extension present).
void GlBindArrayBuffer(uint32_t buffer);
// Needs the framebuffer-object entry points but for 0, the window's framebuffer.
void GlBindFramebuffer(uint32_t framebuffer);
// Two floats per vertex at base + offset; base is null when a buffer object is bound.
void GlTexCoordPointer(int32_t stride, const void* base, uint32_t offset);
// Needs the multitexture entry points. Texture 0 switches the unit's texturing off.
void GlSetSecondTexture(uint32_t texture);
// The second unit's coordinate array on at base + offset, or off when `on` is false.
void GlSecondTexCoordArray(bool on, int32_t stride, const void* base, uint32_t offset);
// On: the second unit adds the square of its sphere-mapped texel to the first unit's colour,
// what a second pass blended SRC_COLOR, ONE over the same pixels adds, with the alpha left
// as the first unit made it. Off: it modulates, without coordinate generation, as GL starts.
// On needs GlCanAddReflectionOnSecondUnit.
void GlSecondUnitAddsReflection(bool on);
// Two texture units and the multitexture entry points.
bool GlHasSecondUnit();
// A second unit and the combiner's "modulate and add" (ATI_texture_env_combine3).
bool GlCanAddReflectionOnSecondUnit();

// Textures every texel of which has alpha 1. Blending such a texel at alpha 1 or testing its
// alpha changes no pixel, so a draw that shows only such texels may leave both off, which lets
// a software rasterizer skip the destination read and test depth before it shades. A name
// never noted is taken as not opaque.
void GlNoteTextureOpaque(uint32_t texture, bool opaque);
bool GlTextureIsOpaque(uint32_t texture);

// ---------------------------------------------------------------------------- window
// Creates the full-screen saver window at width x height, switching the display mode and
// hiding the cursor; sets gRenderer.pixelFormatFailed when the window has no GL visual.
// Returns null when no window could be created.
NativeWindow CreateSaverWindow(const char* title, int32_t width, int32_t height);
// The window's icon from RGBA rows, bottom row first as the decoders deliver them.
// The number the window's messages carry.
uint32_t WindowNumber(NativeWindow window);
void SetWindowIcon(NativeWindow window, uint32_t width, uint32_t height, const uint8_t* rgbaBottomFirst);
void CreateGlContext(Renderer& renderer);
void SetViewportAndProjection(int32_t width, int32_t height);
int64_t SaverWindowProcedure(const os::Message& msg);
void ShutdownRenderer(Renderer& renderer);
void DestroySaverWindow(Renderer& renderer);
// Black windows over every monitor but the room's, while the saver runs full screen.
void CoverOtherMonitors(const std::vector<os::Monitor>& monitors, const os::Monitor& room);
// The monitors that get a cover: every one that shows something, but the room's.
std::vector<os::Monitor> MonitorsToCover(const std::vector<os::Monitor>& monitors, const os::Monitor& room);
void RemoveMonitorCovers();

// ---------------------------------------------------------------------------- host window
// A window that a screensaver daemon (or the user, by id) hands over, drawn into with GLX on
// its own visual; nothing here maps, moves, grabs or restyles it, nor touches the display's
// mode or gamma. Failures say why on stderr and return false.
// Takes over the window (0: the root window, or the desktop's virtual root) and sets the
// renderer's hostWindow and sizes from it.
bool OpenHostWindow(Renderer& renderer, unsigned long window);
// Size and place of a window of our own; unplaced, the window manager puts it where it likes.
struct WindowPlace {
    int32_t width = 0, height = 0, x = 0, y = 0;
    bool placed = false;
    bool fromRight = false, fromBottom = false;  // x, y are offsets from the far screen edges
};
// The same with a plain top-level window of our own, closed by the window manager's button.
bool CreateOwnHostWindow(Renderer& renderer, const WindowPlace& place, const char* title);
// A compatibility context on the window's visual, made current.
bool CreateHostGlContext(Renderer& renderer);
// Handles the window's events: a new size moves the viewport, projection and snapshot size
// along; the window's destruction (or a close request for our own) sets RunMode to Quit.
void PumpHostWindow(Renderer& renderer);
// Reads the window's events without touching GL: for the moments before a context is bound.
void PumpHostWindowEvents();
// True once the host has destroyed the window (the run is then ending): from then on nothing
// may be drawn, and loading stops. Always false without a host window.
bool HostWindowGone(Renderer& renderer);
// Gamma inside the window only, applied to each finished frame; 1 leaves the colours.
void SetWindowGammaExponent(double exponent);
void SwapHostWindow(Renderer& renderer);
void CloseHostWindow(Renderer& renderer);

// ---------------------------------------------------------------------------- frame
// Runs once per frame, right after the buffers are cleared: fade timer, frame clock,
// transition decay, fade quad and the exit-on-mouse-move test.
void RunFrameTiming(Renderer& renderer);
void UpdateFrameClock(FrameClock& clock, float fadeTimer);

// The world's steps of the frame, in the order RenderFrame takes them. They belong to the
// folders above this one, so the saver's load sequence fills the table (ConnectWorld, the
// only place); a null entry is skipped, so a test can stand in for any step.
struct FramePasses {
    void (*drawSnapshotWorld)() = nullptr;  // the opaque pass as the world stands
    void (*advanceScene)(float dt) = nullptr;  // fog, camera, key tracks
    void (*computeVisibility)() = nullptr;  // the visible lists only; draws nothing
    void (*drawOpaquePass)() = nullptr;
    void (*issueQueries)() = nullptr;  // the occlusion queries the next frame reads
    void (*updateParticles)(float dt) = nullptr;
    void (*drawParticles)() = nullptr;
    void (*drawGlassPass)() = nullptr;
    void (*drawOverlay)() = nullptr;  // clock and countdown, inside the 2D layer
};
extern FramePasses gFramePasses;

// Edge of the square camera-transition snapshot for a video mode of this height.
int32_t SnapshotSizeFor(int32_t height);
void StartOpenGl(Renderer& renderer);
void RenderFrame(Renderer& renderer);
// One copy of the cleared back buffer into the black snapshot texture, which it leaves black:
// the first copy of a run builds the software rasterizer's copy code (tens of milliseconds),
// better spent behind the loading picture than at the first camera change; with a render
// scale below 1, one stretch of the scene as well. Leaves the back buffer black, texturing
// on, End2D's state and the full viewport.
void WarmUpSnapshotCopy(Renderer& renderer);
void QueueOverlayQuad(Renderer& renderer, float x, float y, float halfWidth, float halfHeight,
                      float red, float green, float blue, float alpha, uint32_t texture,
                      uint32_t blendSource, uint32_t blendDest);
bool QuadChangesPixels(const OverlayQuad& quad);
// Draws and empties the queue, skipping quads that cannot change a pixel.
void DrawQuadQueue(Renderer& renderer);
void Begin2D();
void End2D();
void SwapFrame(Renderer& renderer);

// ---------------------------------------------------------------------------- frame pacing
// Nanoseconds per refresh at refreshHz (60 Hz when the display does not say).
int64_t FramePeriodFor(int refreshHz);
// The next frame's deadline one period after the last; where that lies more than a period
// before now, now.
int64_t NextFrameDeadline(int64_t deadline, int64_t now, int64_t period);
// Caps the loop at the display's refresh rate when the swap does not wait for it.
void StartFramePacing(Renderer& renderer, bool swapWaitsForDisplay);
// Sleeps out the rest of this frame's period (nothing when no cap is set).
void PaceFrame(Renderer& renderer);
// Whether the frames should go on in parts, from their mean time against the refresh period:
// parts stop below kPartsOffBelow of the period and start again above kPartsOnAbove, so that
// the frame a pass without parts makes longer does not flip the choice back at once.
inline constexpr double kPartsOffBelow = 0.75;
inline constexpr double kPartsOnAbove = 0.9;
bool NextDrawInParts(bool on, double meanFrame, double period);
// Called by the saver loop after every frame with the frame's own time (performance-counter
// units of `frequency` a second, the pacing's sleep left out): collects a window of
// kDrawInPartsWindowSeconds and then decides by NextDrawInParts; parts that start again stay
// for kDrawInPartsHoldSeconds at least.
inline constexpr double kDrawInPartsWindowSeconds = 1.0;
inline constexpr double kDrawInPartsHoldSeconds = 10.0;
void UpdateDrawInParts(Renderer& renderer, int64_t frameTicks, int64_t now, int64_t frequency);
// At least `microseconds` from one frame's start to the next, on top of any refresh cap;
// 0 or less changes nothing.
void CapFrameRate(Renderer& renderer, int64_t microseconds);

// ---------------------------------------------------------------------------- gamma
// The display's gamma ramp: 256 entries per channel. Displays with ramps of another size
// are sampled to and from this layout.
struct GammaRamp {
    uint16_t red[256] = {};
    uint16_t green[256] = {};
    uint16_t blue[256] = {};
};
// The power curve (i / 256)^exponent, scaled to 65536 and clamped.
GammaRamp BuildGammaRamp(double exponent);
// The mean over the three channels of the exponent each channel's entries imply.
double MeasureRampExponent(const GammaRamp& ramp);

// The exponent a gamma setting (0 to 4) applies: 4 - setting up to the neutral 3, then
// falling to 0.5 at 4, so the brightest setting still has a curve.
double GammaExponentFor(float setting);

// A rectangle of the X screen.
struct ScreenArea {
    int32_t x = 0, y = 0, width = 0, height = 0;
};
// Which of the outputs overlap the area; an empty area takes every output that shows
// anything.
std::vector<size_t> OutputsCovering(const std::vector<ScreenArea>& outputs, const ScreenArea& area);
// Limits the gamma calls below to the outputs that show this part of the screen (the
// saver's window); until it is called they reach every output.
void SetGammaArea(const ScreenArea& area);

// What the saver window's backend does for the portable code around it.
// Makes and makes current the window's GL context; false when none could be had. Sets
// *swapFollowsDisplay when the swap waits for the display's refresh.
bool CreateWindowContext(Renderer& renderer, bool* swapFollowsDisplay);
void DeleteWindowContext(Renderer& renderer);
// Puts the desktop's display mode back after a full-screen run.
void LeaveFullScreen(Renderer& renderer);
void SwapSaverWindow(Renderer& renderer);
// The window's place on the screen; {} when there is no window.
ScreenArea SaverWindowArea(const Renderer& renderer);
// The refresh rate of the display the window is on, in hertz; 0 when unknown.
int DisplayRefreshRate(const Renderer& renderer);

void SetGammaExponent(double exponent);
double MeasureGammaExponent();
// Saves the display's own ramps exactly, before the saver first changes them, and puts
// them back at the end. The display guard puts them back as well if the saver dies without
// doing so (a crash or SIGKILL).
void SaveDisplayGamma();
void RestoreDisplayGamma();

// ---------------------------------------------------------------------------- display guard
// A process that keeps the display's modes and ramps as they were when it started and puts
// back what the saver has not said it restored when the saver ends. Start it before the
// first change (safe to call again); say what was restored; stop it when both are.
inline constexpr char kGuardModeRestored = 'M';
inline constexpr char kGuardGammaRestored = 'G';
void StartDisplayGuard();
void DisplayGuardDone(char part);
void StopDisplayGuard();
