/*
 * Draws the frame rate, the time and either a greeting or the countdown as textured quads.
 * DrawOverlay chooses what to show from gSettings and gLocalClock, DrawSymbolString turns text
 * into one quad per character, and each quad ends in DrawScreenQuad, which hands it to the
 * recorder if one is set. Positions run from -1 to 1 across the window, so drawing belongs between
 * Begin2D and End2D, after LoadOverlayTextures has filled gOverlayTextures.
 */
#include <GL/glew.h>

#include "overlay/overlay.h"
#include "platform/platform.h"
#include "settings/settings.h"

namespace {
ScreenQuadRecorder gRecorder;
}

void SetScreenQuadRecorder(ScreenQuadRecorder recorder) { gRecorder = std::move(recorder); }

void DrawScreenQuad(float x, float y, float w, float h, uint32_t texture) {
    if (gRecorder) {
        gRecorder({x, y, w, h, texture});
        return;
    }
    GlSetEnabled(GlCap::Lighting, false);
    GlSetEnabled(GlCap::Texture2D, true);
    GlSetEnabled(GlCap::CullFace, false);
    GlSetEnabled(GlCap::AlphaTest, true);
    glColor4f(1, 1, 1, 1);
    GlBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    GlBindTexture(texture);
    glBegin(GL_QUADS);
    glTexCoord2f(0, 0); glVertex2f(x - w, y - h);
    glTexCoord2f(0, 1); glVertex2f(x - w, y + h);
    glTexCoord2f(1, 1); glVertex2f(x + w, y + h);
    glTexCoord2f(1, 0); glVertex2f(x + w, y - h);
    glEnd();
    GlSetEnabled(GlCap::AlphaTest, false);
    GlSetEnabled(GlCap::CullFace, true);
}

void DrawSymbolString(std::string_view text, float x, float y) {
    float pen = 0;
    for (char c : text) {
        // A full point sits closer to its left neighbour and takes a narrower step.
        float shift = c == '.' ? 0.03125f : 0.0f;
        // For a full point the pen then moves 0.0425 - 0.6 * 0.03125 = 0.02375 instead of 0.0425,
        // so the next character closes up too.
        DrawScreenQuad(x + pen - shift, y, 0.04f, 0.053f, gOverlayTextures.symbols[SymbolIndex(c)]);
        pen += 0.0425f - 0.6f * shift;
    }
}

namespace {

uint32_t UnitWord(int32_t value, uint32_t singular, uint32_t plural) {
    return value == 0 || value == 1 ? singular : plural;
}

void DrawCountdown(const LocalClock& clock) {
    const OverlayTextures& t = gOverlayTextures;
    // A third digit adds one step of 0.0425; starting 0.04 further left keeps the hours, minutes
    // and seconds almost in place above their unit words.
    DrawSymbolString(FormatCountdownText(clock), clock.daysLeft >= 100 ? -0.98f : -0.94f, -0.87f);

    // The 25th and 26th never get here, since DrawOverlay shows the greeting then; from 8 January
    // the label is the Christmas one again.
    const bool toNewYear = clock.now.month == 12 && clock.now.day >= 27;
    DrawScreenQuad(-0.59f, -0.78f, 0.212f, 0.0265f, toNewYear ? t.countdownLabel2 : t.countdownLabel);

    DrawScreenQuad(-0.83f, -0.86f, 0.053f, 0.0265f, UnitWord(clock.daysLeft, t.day, t.days));
    DrawScreenQuad(-0.65f, -0.86f, 0.053f, 0.0265f, UnitWord(clock.hoursLeft, t.hour, t.hours));
    DrawScreenQuad(-0.45f, -0.86f, 0.053f, 0.0265f, UnitWord(clock.minutesLeft, t.min, t.mins));
    DrawScreenQuad(-0.28f, -0.86f, 0.053f, 0.0265f, UnitWord(clock.secondsLeft, t.sec, t.secs));
    DrawScreenQuad(-0.59f, -0.93f, 0.106f, 0.0265f, t.remaining);
}

}  // namespace

void DrawOverlay() {
    const LocalClock& clock = gLocalClock;
    const os::SystemTime& now = clock.now;
    GlSetEnabled(GlCap::Blend, true);
    GlSetEnabled(GlCap::DepthTest, false);

    if (gSettings.showFps) {
        DrawSymbolString(std::to_string(int(gRenderer.clock.fps)), -0.95f, 0.92f);
    }
    if (gSettings.showTime) {
        // The 12-hour text carries a five-character suffix, so it starts further left to end
        // inside the window.
        DrawSymbolString(FormatTimeText(now, gSettings.clock24h), gSettings.clock24h ? 0.64f : 0.5f, -0.92f);
    }
    // A greeting takes the corner the countdown uses, so just one of the two is drawn: 7 January
    // still greets, 8 January counts down.
    if (now.month == 1 && now.day <= 7) {
        DrawScreenQuad(-0.69f, -0.84f, 0.212f, 0.106f, gOverlayTextures.newYearGreeting);
    } else if (now.month == 12 && (now.day == 25 || now.day == 26)) {
        DrawScreenQuad(-0.69f, -0.84f, 0.212f, 0.106f, gOverlayTextures.christmasGreeting);
    } else {
        DrawCountdown(clock);
    }

    GlSetEnabled(GlCap::DepthTest, true);
    GlSetEnabled(GlCap::Blend, false);
}
