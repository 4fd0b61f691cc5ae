/*
 * Draws the countdown overlay with recorded quads instead of pixels and checks what was drawn and
 * where. The fixture gives each texture its own number and collects every quad that reaches the
 * recorder, and Shows and Glyphs turn that list back into texture names and text. DrawAt fills the
 * global clock, lets UpdateCountdown derive the remaining time and then draws, so the date tests
 * cover the countdown and its display together. Settings, clock and textures are globals, and
 * SetUp turns the optional displays off before each test.
 */
#include <gtest/gtest.h>

#include <vector>

#include "overlay/overlay.h"
#include "platform/platform.h"
#include "settings/settings.h"
#include "tests/support/gl_context.h"

namespace {

// Every overlay texture gets a distinct made-up name, so that the quads say what they show.
enum : uint32_t {
    // The names run from 101 to 113 and stay below kSymbolBase, which lets Glyphs tell symbols
    // from words and titles by value alone.
    kTitle = 101, kTitle2, kHny, kVorn, kRemaining,
    kDays, kHours, kMins, kSecs, kDay, kHour, kMin, kSec, kSymbolBase = 200
};

class Overlay : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(testsupport::EnsureGlContext());
        OverlayTextures& t = gOverlayTextures;
        // The values are matched to the fields by position, so this list must keep the order in
        // which OverlayTextures declares them. The empty braces zero the symbols, which the loop
        // then fills.
        t = {kTitle, kTitle2, kHny, kVorn, kRemaining, kDays, kHours, kMins, kSecs, kDay, kHour, kMin, kSec, {}};
        for (int i = 0; i < kSymbolCount; ++i) t.symbols[i] = kSymbolBase + uint32_t(i);
        SetScreenQuadRecorder([this](const ScreenQuad& q) { quads.push_back(q); });
        gSettings.showFps = 0;
        gSettings.showTime = 0;
        gSettings.clock24h = 0;
    }
    // The recorder holds a pointer to this fixture, so it must be removed before the fixture is
    // destroyed.
    void TearDown() override { SetScreenQuadRecorder({}); }

    void DrawAt(uint16_t year, uint16_t month, uint16_t day, uint16_t hour, uint16_t minute, uint16_t second) {
        gLocalClock = LocalClock{};
        gLocalClock.now = {year, month, 0, day, hour, minute, second, 0};
        // The countdown must be worked out before drawing, because resetting the clock above wiped
        // the previous values.
        UpdateCountdown(gLocalClock);
        quads.clear();
        DrawOverlay();
    }
    bool Shows(uint32_t texture) const {
        for (const ScreenQuad& q : quads) {
            if (q.texture == texture) return true;
        }
        return false;
    }
    // The symbols drawn, as text again.
    std::string Glyphs() const {
        std::string text;
        for (const ScreenQuad& q : quads) {
            // A symbol's texture minus the base is its index in the character table, so 214 gives
            // character 14, the point.
            if (q.texture >= kSymbolBase) text += kSymbolCharacters[q.texture - kSymbolBase];
        }
        return text;
    }

    std::vector<ScreenQuad> quads;
};

TEST_F(Overlay, SymbolMapDrawsUnknownCharactersAsZero) {
    for (int i = 0; i < kSymbolCount; ++i) EXPECT_EQ(SymbolIndex(kSymbolCharacters[size_t(i)]), i);
    // Index 0 is the digit zero, so a character without a picture still draws something and takes
    // up its place.
    for (char c : {'x', 'A', 'P', '\0', '-', '/'}) EXPECT_EQ(SymbolIndex(c), 0) << int(c);
}

TEST_F(Overlay, PenAdvanceNarrowsAroundAPoint) {
    DrawSymbolString("1.5 ", 0.1f, 0.2f);
    ASSERT_EQ(quads.size(), 4u);
    // The point is pulled towards the digit before it: the pen moves 0.01125 to the point, 0.055
    // on to the 5, then the normal 0.0425 to the space. That gives x of 0.1, 0.11125, 0.16625 and
    // 0.20875.
    const float expected[] = {0.1f, 0.1f + 0.0425f - 0.03125f, 0.1f + 0.0425f + 0.02375f, 0.1f + 2 * 0.0425f + 0.02375f};
    for (size_t i = 0; i < 4; ++i) {
        EXPECT_NEAR(quads[i].x, expected[i], 1e-6) << i;
        EXPECT_FLOAT_EQ(quads[i].y, 0.2f);
        EXPECT_FLOAT_EQ(quads[i].w, 0.04f);
        EXPECT_FLOAT_EQ(quads[i].h, 0.053f);
    }
    EXPECT_EQ(quads[1].texture, kSymbolBase + 14);
    // A space is a symbol with a quad of its own, so it counts when quads are indexed by character
    // position.
    EXPECT_EQ(quads[3].texture, kSymbolBase + 15);
}

TEST_F(Overlay, TimeTexts) {
    // The 12-hour form leaves the hour unpadded and shows midnight as 0 but noon as 12; the
    // 24-hour form pads the hour to two digits.
    struct Case { uint16_t h, m, s; bool h24; const char* text; } cases[] = {
        {0, 30, 5, false, "0:30:05 a.m."}, {12, 0, 0, false, "12:00:00 p.m."},
        {13, 7, 9, false, "1:07:09 p.m."}, {9, 3, 4, true, "09:03:04"},
        {21, 5, 7, false, "9:05:07 p.m."}, {21, 5, 7, true, "21:05:07"}, {0, 0, 0, true, "00:00:00"}};
    for (const Case& c : cases) {
        os::SystemTime now{2026, 12, 0, 18, c.h, c.m, c.s, 0};
        EXPECT_EQ(FormatTimeText(now, c.h24), c.text);
    }
}

TEST_F(Overlay, TimeOfDayIsDrawnBottomRightWhenShown) {
    gSettings.showTime = 1;
    // 25 December shows a greeting, which has no symbols, so Glyphs returns the time alone.
    DrawAt(2026, 12, 25, 13, 7, 9);
    EXPECT_EQ(Glyphs(), "1:07:09 p.m.");
    EXPECT_FLOAT_EQ(quads[0].x, 0.5f);
    EXPECT_FLOAT_EQ(quads[0].y, -0.92f);
    gSettings.clock24h = 1;
    DrawAt(2026, 12, 25, 9, 3, 4);
    EXPECT_EQ(Glyphs(), "09:03:04");
    EXPECT_FLOAT_EQ(quads[0].x, 0.64f);
}

TEST_F(Overlay, FrameRateIsDrawnTopLeftWhenShown) {
    gSettings.showFps = 1;
    gRenderer.clock.fps = 57;
    DrawAt(2026, 12, 25, 0, 0, 0);
    EXPECT_EQ(Glyphs(), "57");
    EXPECT_FLOAT_EQ(quads[0].x, -0.95f);
    EXPECT_FLOAT_EQ(quads[0].y, 0.92f);
}

// Covers both sides of each change of period: title until 24 December, greeting on the 25th and
// 26th, second title from the 27th, and New Year greeting from 1 to 7 January. A unit word is
// singular for 0 as well as 1, so "00" takes kDay while "23" takes kHours.
TEST_F(Overlay, DatesChooseGreetingOrCountdown) {
    struct Case {
        uint16_t month, day, hour, minute, second;
        uint32_t shown;  // greeting or countdown title
        const char* countdown;
        uint32_t dayWord, hourWord, minWord, secWord;
    } cases[] = {
        {12, 24, 23, 59, 59, kTitle, "00  00   00  01", kDay, kHour, kMin, kSec},
        {12, 24, 0, 0, 0, kTitle, "00  23   59  60", kDay, kHours, kMins, kSecs},
        {12, 25, 0, 0, 0, kVorn, "", 0, 0, 0, 0},
        {12, 26, 23, 59, 59, kVorn, "", 0, 0, 0, 0},
        {12, 27, 0, 0, 0, kTitle2, "04  23   59  60", kDays, kHours, kMins, kSecs},
        {1, 1, 0, 0, 0, kHny, "", 0, 0, 0, 0},
        {1, 7, 23, 59, 59, kHny, "", 0, 0, 0, 0},
        {1, 8, 0, 0, 0, kTitle, "350  23   59  60", kDays, kHours, kMins, kSecs},
        {12, 23, 12, 0, 0, kTitle, "01  11   59  60", kDay, kHours, kMins, kSecs},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.month << "/" << c.day);
        DrawAt(2026, c.month, c.day, c.hour, c.minute, c.second);
        EXPECT_TRUE(Shows(c.shown));
        EXPECT_EQ(Glyphs(), c.countdown);
        if (c.shown == kHny || c.shown == kVorn) {
            // A greeting is one quad with no countdown beside it, so the unit word checks below
            // don't apply.
            ASSERT_EQ(quads.size(), 1u);
            EXPECT_FLOAT_EQ(quads[0].x, -0.69f);
            EXPECT_FLOAT_EQ(quads[0].y, -0.84f);
            EXPECT_FLOAT_EQ(quads[0].w, 0.212f);
            EXPECT_FLOAT_EQ(quads[0].h, 0.106f);
            continue;
        }
        EXPECT_FALSE(Shows(c.shown == kTitle ? kTitle2 : kTitle));
        // Unit words left to right: days, hours, minutes, seconds, on one line.
        const uint32_t words[] = {c.dayWord, c.hourWord, c.minWord, c.secWord};
        const float xs[] = {-0.83f, -0.65f, -0.45f, -0.28f};
        for (int i = 0; i < 4; ++i) {
            bool found = false;
            for (const ScreenQuad& q : quads) {
                // The positions are compared exactly, so a word placed by a sum that rounds
                // differently would count as missing.
                if (q.texture == words[i] && q.x == xs[i] && q.y == -0.86f) found = true;
            }
            EXPECT_TRUE(found) << "unit word " << i;
        }
        EXPECT_TRUE(Shows(kRemaining));
    }
}

TEST_F(Overlay, ThreeDigitDaysMoveTheCountdownLeft) {
    DrawAt(2026, 1, 8, 0, 0, 0);
    EXPECT_FLOAT_EQ(quads[0].x, -0.98f);
    DrawAt(2026, 12, 20, 0, 0, 0);
    // With 4 days left the text is "04  23   59  60", starting 0.04 further right than with 350
    // days. Quads 1, 4 and 14 are the 4, the 2 of 23 and the final 0.
    EXPECT_FLOAT_EQ(quads[0].x, -0.94f);
    // Each pair of digits sits before its unit word.
    EXPECT_NEAR(quads[1].x, -0.8975f, 1e-5);
    // Four advances of 0.0425 from -0.94 give -0.77; fourteen give -0.345.
    EXPECT_NEAR(quads[4].x, -0.77f, 1e-5);
    EXPECT_NEAR(quads[14].x, -0.345f, 1e-5);
}

}  // namespace
