// The overlay archive's lettering: countdown titles, unit words, the two greetings and the
// sixteen clock symbols. Every picture is white-to-gold lettering with a soft dark rim so
// that it reads over the bright and the dark parts of the room alike.
#include <cmath>
#include <string>

#include "content/content.h"
#include "content/lettering.h"

namespace content {

namespace {

// A line of words filling a width × height texture, less a margin for the rim.
Image WordTexture(std::string_view text, int width, int height) {
    const Font& font = GeneratorFonts().serif;
    const float rim = height / 16.0f;
    const float margin = rim * 2 + 1;
    float size = FitTextSize(font, text, width - 2 * margin, height - 2 * margin, 0.3f);
    Canvas canvas(width, height);
    // Every word of a height shares one baseline, so that neighbouring words line up.
    TextExtent e = MeasureText(font, text, size, 0.3f);
    Mask letters(width, height);
    RenderText(letters, font, text, size, (width - e.Width()) / 2 - e.x0, height / 2.0f - (e.y0 + e.y1) / 2, 0.3f);
    LetterStyle style = WarmGoldStyle(rim);
    style.highlight = 0.5f;
    PaintLettering(canvas, letters, style);
    FadeBorder(canvas, 2);
    return ToImage(canvas);
}

// Unit words share their size and baseline: the largest size at which every one of them
// fits, so that "days" and "day" look like the same lettering.
void WriteUnitWords(const std::filesystem::path& textures) {
    static const char* const kWords[] = {"days", "hours", "mins", "secs", "day", "hour", "min", "sec"};
    const Font& font = GeneratorFonts().serif;
    const int width = 64, height = 32;
    const float rim = 2.0f, margin = 2 * rim + 1;
    float size = 1e9f;
    float top = 1e9f, bottom = -1e9f;
    for (const char* word : kWords) size = std::min(size, FitTextSize(font, word, width - 2 * margin, height - 2 * margin));
    for (const char* word : kWords) {
        TextExtent e = MeasureText(font, word, size);
        top = std::min(top, e.y0), bottom = std::max(bottom, e.y1);
    }
    const float baseline = height / 2.0f - (top + bottom) / 2;
    for (const char* word : kWords) {
        TextExtent e = MeasureText(font, word, size);
        Mask letters(width, height);
        RenderText(letters, font, word, size, (width - e.Width()) / 2 - e.x0, baseline);
        Canvas canvas(width, height);
        LetterStyle style = WarmGoldStyle(rim);
        style.highlight = 0.5f;
        PaintLettering(canvas, letters, style);
        FadeBorder(canvas, 2);
        WriteTga(textures / ("tex_" + std::string(word) + ".tga"), ToImage(canvas), 32);
    }
}

// ---------------------------------------------------------------------------- symbols
// Glyph boxes 64 × 64, drawn 0.08 wide but stepped 0.0425 apart: the ink keeps to the
// middle 28 pixels so that neighbours never touch. Digits stand on one baseline; the point
// sits to the right of its box because the overlay draws it shifted left, onto the letter
// before it.
struct Symbol {
    const char* file;
    char ch;
};
constexpr Symbol kSymbols[16] = {
    {"0", '0'}, {"1", '1'}, {"2", '2'}, {"3", '3'}, {"4", '4'}, {"5", '5'}, {"6", '6'},
    {"7", '7'}, {"8", '8'}, {"9", '9'}, {"a", 'a'}, {"m", 'm'}, {"p", 'p'},
    {"colon", ':'}, {"point", '.'}, {"space", ' '},
};

void WriteSymbols(const std::filesystem::path& textures) {
    const Font& font = GeneratorFonts().serif;
    const int cell = 64;
    const float rim = 3.0f;
    // Size the digits by the widest of them.
    float size = 1e9f;
    for (char d = '0'; d <= '9'; ++d) size = std::min(size, FitTextSize(font, std::string(1, d), 28, 40));
    const TextExtent zero = MeasureText(font, "0", size);
    const float baseline = cell / 2.0f - (zero.y0 + zero.y1) / 2;
    for (const Symbol& s : kSymbols) {
        Canvas canvas(cell, cell);
        if (s.ch != ' ') {
            const std::string text(1, s.ch);
            // Letters of "a.m." are a little smaller than the digits, and narrow enough
            // that the wide m keeps to the glyph box.
            float glyphSize = size;
            if (s.ch == 'a' || s.ch == 'm' || s.ch == 'p') glyphSize = std::min(size * 0.9f, FitTextSize(font, "m", 30, 40));
            TextExtent e = MeasureText(font, text, glyphSize);
            float centreX = s.ch == '.' ? cell / 2.0f + 17 : cell / 2.0f;
            Mask letters(cell, cell);
            RenderText(letters, font, text, glyphSize, centreX - (e.x0 + e.x1) / 2, baseline);
            LetterStyle style = WarmGoldStyle(rim);
            style.highlight = 0.6f;
            style.shadowBlur = 3, style.shadowDx = 1, style.shadowDy = 2;
            PaintLettering(canvas, letters, style);
            FadeBorder(canvas, 2);
        }
        WriteTga(textures / (std::string("tex_sym_") + s.file + ".tga"), ToImage(canvas), 32);
    }
}

// ---------------------------------------------------------------------------- greetings
void Sparkle(Canvas& canvas, float x, float y, float r, const Color& c) {
    Glow(canvas, x, y, r * 0.35f, c, 5.0f);
    FillShape(canvas, {x - r, y - r, x + r, y + r}, Star(x, y, r, r * 0.22f, 4, 0), Mix(c, {1, 1, 1, 1}, 0.6f));
}

void HollySprig(Canvas& canvas, float x, float y, float scale) {
    const Color leaf = Rgb(34, 110, 52), leafDark = Rgb(16, 60, 30), berry = Rgb(214, 30, 36);
    auto leafAt = [&](float angle) {
        const float len = 22 * scale, w = 7 * scale;
        const float dx = std::cos(angle), dy = std::sin(angle);
        const float cx = x + dx * len * 0.55f, cy = y + dy * len * 0.55f;
        // An ellipse along the leaf's direction, with a notch of small discs cut from the rim.
        Distance body = [=](float px, float py) {
            float u = (px - cx) * dx + (py - cy) * dy, v = -(px - cx) * dy + (py - cy) * dx;
            float d = (std::sqrt((u / (len * 0.55f)) * (u / (len * 0.55f)) + (v / w) * (v / w)) - 1) * w;
            for (int k = -1; k <= 1; ++k) {
                float nu = k * len * 0.3f;
                d = std::max(d, -(std::hypot(u - nu, std::abs(v) - w * 1.25f) - w * 0.45f));
            }
            return d;
        };
        FillShape(canvas, {cx - len, cy - len, cx + len, cy + len}, body, [&](float px, float py) {
            float u = (px - cx) * -dy + (py - cy) * dx;
            return Mix(leaf, leafDark, Clamp01(0.5f + u / (w * 2)));
        }, 1.2f);
        FillShape(canvas, {cx - len, cy - len, cx + len, cy + len},
                  Segment(x, y, x + dx * len, y + dy * len, 0.6f * scale), Rgb(90, 150, 80, 0.8f));
    };
    leafAt(-2.6f);
    leafAt(-0.5f);
    leafAt(0.9f);
    for (int i = 0; i < 3; ++i) {
        float bx = x + (i - 1) * 5.5f * scale, by = y + (i == 1 ? -3.0f : 2.0f) * scale;
        float r = 4.2f * scale;
        FillShape(canvas, {bx - r, by - r, bx + r, by + r}, Circle(bx, by, r), [&](float px, float py) {
            float k = Clamp01(1 - std::hypot(px - (bx - r * 0.35f), py - (by - r * 0.35f)) / r);
            return Mix(Scale(berry, 0.7f), Rgb(255, 150, 140), k * k);
        });
    }
}

// Two lines of script lettering, the second offset to the right as on a card, over a soft
// dark halo that keeps them legible.
Image Greeting(std::string_view first, std::string_view second, bool newYear) {
    const int width = 256, height = 128;
    const Font& font = GeneratorFonts().script;
    Canvas canvas(width, height);
    const float size = std::min(FitTextSize(font, first, 170, 58), FitTextSize(font, second, 218, 58));
    Mask letters(width, height);
    TextExtent a = MeasureText(font, first, size), b = MeasureText(font, second, size);
    RenderText(letters, font, first, size, (newYear ? 22.0f : 44.0f) - a.x0, 56 - a.y1 + 4);
    RenderText(letters, font, second, size, width - 10 - b.Width() - b.x0, 118 - b.y1);

    // The halo: a wide, faint dark cloud behind everything.
    Mask halo = Blur(Dilate(letters, 7), 12);
    FillMask(canvas, halo, 0, 0, Color{0.05f, 0.02f, 0.02f, 0.55f});
    if (newYear) {
        // Bursts of light like distant fireworks.
        const struct { float x, y, r; Color c; } bursts[] = {
            {214, 26, 20, Rgb(255, 210, 120)}, {172, 14, 11, Rgb(255, 140, 160)}, {244, 58, 9, Rgb(170, 210, 255)}};
        for (const auto& burst : bursts) {
            for (int i = 0; i < 14; ++i) {
                float ang = float(i) * 6.2831853f / 14;
                float x0 = burst.x + std::cos(ang) * burst.r * 0.3f, y0 = burst.y + std::sin(ang) * burst.r * 0.3f;
                float x1 = burst.x + std::cos(ang) * burst.r, y1 = burst.y + std::sin(ang) * burst.r;
                FillShape(canvas, {std::min(x0, x1) - 2, std::min(y0, y1) - 2, std::max(x0, x1) + 2, std::max(y0, y1) + 2},
                          Segment(x0, y0, x1, y1, 0.7f), Color{burst.c.r, burst.c.g, burst.c.b, 0.8f});
                Glow(canvas, x1, y1, 1.2f, burst.c, 4);
            }
        }
    } else {
        HollySprig(canvas, 24, 30, 1.0f);
    }
    LetterStyle style;
    style.fill = newYear ? std::vector<Color>{Rgb(255, 250, 230), Rgb(255, 226, 140), Rgb(232, 168, 60)}
                         : std::vector<Color>{Rgb(255, 120, 100), Rgb(226, 40, 42), Rgb(160, 14, 26)};
    style.rimWidth = 2.5f;
    style.rimSoftness = 2.0f;
    style.rim = newYear ? Color{0.18f, 0.08f, 0.02f, 0.95f} : Color{0.98f, 0.88f, 0.6f, 1.0f};
    style.shadowBlur = 4, style.shadowDx = 2, style.shadowDy = 3;
    style.shadow = {0, 0, 0, 0.7f};
    style.highlight = 0.7f;
    if (!newYear) {
        // Red letters inside a thin gold line, inside a dark edge.
        Mask outer = Blur(Dilate(letters, 4.0f), 1.5f);
        FillMask(canvas, outer, 0, 0, Color{0.16f, 0.03f, 0.02f, 0.9f});
    }
    PaintLettering(canvas, letters, style);
    if (newYear) {
        Sparkle(canvas, 18, 84, 7, Rgb(255, 230, 160));
        Sparkle(canvas, 120, 20, 5, Rgb(255, 240, 200));
    } else {
        Sparkle(canvas, 230, 22, 8, Rgb(255, 230, 160));
        Sparkle(canvas, 14, 100, 5, Rgb(255, 240, 200));
        Sparkle(canvas, 206, 40, 4, Rgb(255, 240, 200));
    }
    FadeBorder(canvas, 4);
    return ToImage(canvas);
}

}  // namespace

void WriteOverlayTextures(const std::filesystem::path& overlayDir) {
    const std::filesystem::path textures = overlayDir / "Textures";
    WriteTga(textures / "tex_countdown.tga", WordTexture("Countdown to Christmas", 256, 32), 32);
    WriteTga(textures / "tex_countdown2.tga", WordTexture("Countdown to New Year", 256, 32), 32);
    WriteTga(textures / "tex_hny.tga", Greeting("Happy", "New Year", true), 32);
    WriteTga(textures / "tex_vorn.tga", Greeting("Merry", "Christmas", false), 32);
    WriteTga(textures / "tex_remaining.tga", WordTexture("remaining", 128, 32), 32);
    WriteUnitWords(textures);
    WriteSymbols(textures);
}

}  // namespace content
