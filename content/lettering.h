// Lettering for the generator: lines of text rendered through FreeType into coverage masks,
// then painted in a style (gradient fill, soft dark rim, shadow, glow).
#pragma once

#include <filesystem>
#include <memory>
#include <string_view>
#include <vector>

#include "content/paint.h"

namespace content {

// ---------------------------------------------------------------------------- fonts
struct FontFace;  // the FreeType face, opened once per font file
struct Font {
    std::shared_ptr<FontFace> face;
};
// Throws when the file cannot be opened as a font.
Font LoadFont(const std::filesystem::path& path);

// The font files the generator letters with; the build finds them in the Debian font
// packages and passes their paths in.
struct Fonts {
    Font serif;   // bold condensed serif: numbers, words and titles
    Font script;  // festive script: greetings and the name
};
const Fonts& GeneratorFonts();

// ---------------------------------------------------------------------------- text
// Ink bounds of a line relative to the pen's start on the baseline (y down).
struct TextExtent {
    float x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    float Width() const { return x1 - x0; }
    float Height() const { return y1 - y0; }
};
// `tracking` is extra space after every letter, in pixels. Text is ASCII.
TextExtent MeasureText(const Font& font, std::string_view text, float pixelSize,
                       float tracking = 0);
// The largest size at which the text's ink fits maxWidth × maxHeight.
float FitTextSize(const Font& font, std::string_view text, float maxWidth, float maxHeight,
                  float tracking = 0);
// Adds the text's coverage to `mask` with the pen starting at (penX, baselineY).
void RenderText(Mask& mask, const Font& font, std::string_view text, float pixelSize,
                float penX, float baselineY, float tracking = 0);
// Renders the line into a mask of the given size with its ink box centred on (cx, cy).
Mask RenderTextCentred(int width, int height, const Font& font, std::string_view text,
                       float pixelSize, float cx, float cy, float tracking = 0);

// ---------------------------------------------------------------------------- style
struct LetterStyle {
    std::vector<Color> fill;           // vertical gradient over the ink box, top to bottom
    float rimWidth = 0;                // dark rim grown around the letters, in pixels
    float rimSoftness = 1;             // blur of the rim
    Color rim = {0.08f, 0.04f, 0.02f, 0.85f};
    float shadowBlur = 0;              // 0: no drop shadow
    float shadowDx = 0, shadowDy = 0;
    Color shadow = {0, 0, 0, 0.6f};
    float glowRadius = 0;              // 0: no glow of light behind the letters
    Color glow = {1.0f, 0.8f, 0.4f, 0.5f};
    float highlight = 0;               // 0..1: a lighter band along the top edge of strokes
};
// Paints a coverage mask (of the canvas's size) in the style.
void PaintLettering(Canvas& canvas, const Mask& letters, const LetterStyle& style);

// Gold and cream styles shared by the overlay, the logo and the loading picture.
LetterStyle WarmGoldStyle(float rimWidth);
LetterStyle CreamStyle(float rimWidth);

}  // namespace content
