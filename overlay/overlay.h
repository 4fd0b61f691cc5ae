// The overlay over the room: the countdown to Christmas (or the New Year), the greetings,
// the time of day and the frame rate, all in textured lettering; and the loading screen.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "os/os.h"

struct LocalClock;

// ---------------------------------------------------------------------------- textures
constexpr int kSymbolCount = 16;
// The characters the symbol textures show, in texture order.
inline constexpr std::string_view kSymbolCharacters = "0123456789amp:. ";

struct OverlayTextures {
    uint32_t countdownLabel = 0;   // to Christmas
    uint32_t countdownLabel2 = 0;  // to the New Year
    uint32_t newYearGreeting = 0;
    uint32_t christmasGreeting = 0;
    uint32_t remaining = 0;
    uint32_t days = 0, hours = 0, mins = 0, secs = 0;
    uint32_t day = 0, hour = 0, min = 0, sec = 0;
    uint32_t symbols[kSymbolCount] = {};
};
extern OverlayTextures gOverlayTextures;

void LoadOverlayTextures();
// The symbol drawn for a character: its own, or symbol 0 when there is none.
int SymbolIndex(char c);

// ---------------------------------------------------------------------------- text
// "9:05:07 p.m." in 12-hour mode, "21:05:07" in 24-hour mode.
std::string FormatTimeText(const os::SystemTime& now, bool clock24h);
// Days, hours, minutes and seconds left, each at least two digits, spaced two, three, two.
std::string FormatCountdownText(const LocalClock& clock);

// ---------------------------------------------------------------------------- drawing
// One textured quad in 2D overlay coordinates, centred at (x, y) with half-extents w and h.
// Leaves lighting and the alpha test off, texturing and culling on, the blend function
// (SRC_ALPHA, ONE_MINUS_SRC_ALPHA) and the quad's texture bound.
void DrawScreenQuad(float x, float y, float w, float h, uint32_t texture);
void DrawSymbolString(std::string_view text, float x, float y);
// Leaves blending off and depth testing on, and what DrawScreenQuad leaves.
void DrawOverlay();
void DrawLoadingScreen();

// Tests record the quads instead of drawing them.
struct ScreenQuad {
    float x, y, w, h;
    uint32_t texture;
};
using ScreenQuadRecorder = std::function<void(const ScreenQuad&)>;
void SetScreenQuadRecorder(ScreenQuadRecorder recorder);  // empty restores drawing
