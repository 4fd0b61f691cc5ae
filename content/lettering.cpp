/*
 * Measures and draws lines of text with FreeType, then paints the resulting coverage masks onto a
 * canvas in a chosen style. Measuring and drawing both go through Layout, so a size or centre
 * worked out from a measurement matches what is drawn. Faces are shared and hold mutable state:
 * Layout sets the size and the glyph offset on the face itself, so two layouts must not run on one
 * face at once. The usual path is FitTextSize, RenderTextCentred, then PaintLettering.
 */
#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <string>

#include <ft2build.h>
#include FT_FREETYPE_H

#include "content/lettering.h"

namespace content {

// ---------------------------------------------------------------------------- fonts
struct FontFace {
    // Null until a font has opened; the destructor closes the face when the last shared owner
    // goes.
    FT_Face face = nullptr;
    ~FontFace() {
        if (face) FT_Done_Face(face);
    }
};

namespace {

FT_Library Library() {
    // Kept for the life of the program: faces outlive any scope that could own it.
    static FT_Library library = [] {
        FT_Library lib = nullptr;
        if (FT_Init_FreeType(&lib)) throw std::runtime_error("cannot start FreeType");
        return lib;
    }();
    return library;
}

FT_Face Face(const Font& font) {
    if (!font.face || !font.face->face) throw std::invalid_argument("font not loaded");
    return font.face->face;
}

// FreeType takes sizes in 64ths of a point, and at 72 dots per inch a point equals a pixel, so
// 12.5 pixels become 800.
void SetSize(FT_Face face, float pixelSize) {
    if (FT_Set_Char_Size(face, 0, FT_F26Dot6(std::lround(pixelSize * 64)), 72, 72))
        throw std::runtime_error("cannot size font");
}

// Calls visit(bitmap, left, top) for each glyph of the line, with the pen starting at
// (penX, baselineY); returns the ink extent. Unhinted outlines placed at fractional
// positions keep the spacing true at every size.
template <typename Visit>
TextExtent Layout(const Font& font, std::string_view text, float pixelSize, float penX,
                  float baselineY, float tracking, Visit visit) {
    FT_Face face = Face(font);
    SetSize(face, pixelSize);
    // Starts inside out, so that the first inked pixel sets all four bounds and a line without ink
    // can be recognised afterwards.
    TextExtent extent{1e9f, 1e9f, -1e9f, -1e9f};
    float pen = penX;
    FT_UInt previous = 0;
    for (char ch : text) {
        // Each byte is looked up as one character code. The unsigned cast keeps bytes from 0x80 up
        // from becoming huge codes where char is signed.
        FT_UInt index = FT_Get_Char_Index(face, FT_ULong(static_cast<unsigned char>(ch)));
        // Index 0 means a missing glyph or the start of the line, and neither takes part in
        // kerning.
        if (previous && index && FT_HAS_KERNING(face)) {
            FT_Vector kern;
            if (!FT_Get_Kerning(face, previous, index, FT_KERNING_UNFITTED, &kern)) pen += kern.x / 64.0f;
        }
        const float whole = std::floor(pen), wholeY = std::floor(baselineY);
        // The whole pixels go into the bitmap's position and the fraction into the outline: a pen
        // at 10.25 gives 10 and an offset of 16/64. FreeType's y axis points up, hence the minus
        // sign.
        FT_Vector delta{FT_Pos(std::lround((pen - whole) * 64)), FT_Pos(-std::lround((baselineY - wholeY) * 64))};
        FT_Set_Transform(face, nullptr, &delta);
        if (FT_Load_Glyph(face, index, FT_LOAD_NO_HINTING | FT_LOAD_NO_BITMAP | FT_LOAD_RENDER))
            throw std::runtime_error("cannot load glyph");
        FT_GlyphSlot slot = face->glyph;
        const FT_Bitmap& bm = slot->bitmap;
        // bitmap_top counts upwards from the baseline to the first row, while the mask's rows
        // count downwards, so it is subtracted.
        const int left = int(whole) + slot->bitmap_left, top = int(wholeY) - slot->bitmap_top;
        if (bm.width > 0 && bm.rows > 0) {
            // Ink bounds from the coverage itself, so that the box is tight.
            for (unsigned r = 0; r < bm.rows; ++r)
                for (unsigned c = 0; c < bm.width; ++c)
                    if (bm.buffer[r * unsigned(std::abs(bm.pitch)) + c] > 8) {
                        extent.x0 = std::min(extent.x0, float(left + int(c)));
                        // The right and bottom bounds lie one past the last inked pixel, so their
                        // difference from the left and top is the size in pixels.
                        extent.x1 = std::max(extent.x1, float(left + int(c) + 1));
                        extent.y0 = std::min(extent.y0, float(top + int(r)));
                        extent.y1 = std::max(extent.y1, float(top + int(r) + 1));
                    }
            visit(bm, left, top);
        }
        // Runs for glyphs without a bitmap too, which is how a space moves the pen.
        pen += slot->advance.x / 64.0f + tracking;
        previous = index;
    }
    // The face is shared, so the last glyph's offset must not stay on it.
    FT_Set_Transform(face, nullptr, nullptr);
    // Text without ink gets an empty box at the pen, which becomes all zeros once made relative
    // below.
    if (extent.x0 > extent.x1) extent = {penX, baselineY, penX, baselineY};
    extent.x0 -= penX, extent.x1 -= penX, extent.y0 -= baselineY, extent.y1 -= baselineY;
    return extent;
}

}  // namespace

Font LoadFont(const std::filesystem::path& path) {
    auto face = std::make_shared<FontFace>();
    if (FT_New_Face(Library(), path.c_str(), 0, &face->face)) {
        // Leaves the destructor nothing to close when the throw releases this object.
        face->face = nullptr;
        throw std::runtime_error("cannot open font " + path.string());
    }
    return Font{face};
}

// Both fonts load on the first call and stay loaded; if loading throws, the next call tries again.
const Fonts& GeneratorFonts() {
    static const Fonts fonts{LoadFont(TV_FONT_SERIF), LoadFont(TV_FONT_SCRIPT)};
    return fonts;
}

// ---------------------------------------------------------------------------- text
TextExtent MeasureText(const Font& font, std::string_view text, float pixelSize, float tracking) {
    return Layout(font, text, pixelSize, 0, 0, tracking, [](const FT_Bitmap&, int, int) {});
}

float FitTextSize(const Font& font, std::string_view text, float maxWidth, float maxHeight,
                  float tracking) {
    // Ink grows in proportion to the size; two refinements absorb the rounding.
    float size = 100;
    // Ink of 400 × 80 at size 100, with 200 × 60 allowed, gives factors of 0.5 and 0.75; the
    // smaller one wins and the size becomes 50. Text without ink has nothing to scale and returns
    // the current size.
    for (int i = 0; i < 3; ++i) {
        TextExtent e = MeasureText(font, text, size, tracking);
        if (e.Width() <= 0 || e.Height() <= 0) return size;
        size *= std::min(maxWidth / e.Width(), maxHeight / e.Height());
    }
    // The scaling can still end slightly too large, so this shrinks by 2% a step until both limits
    // hold. It gives up at size 1 or below, where the text may still not fit.
    while (size > 1) {
        TextExtent e = MeasureText(font, text, size, tracking);
        if (e.Width() <= maxWidth && e.Height() <= maxHeight) break;
        size *= 0.98f;
    }
    return size;
}

void RenderText(Mask& mask, const Font& font, std::string_view text, float pixelSize,
                float penX, float baselineY, float tracking) {
    Layout(font, text, pixelSize, penX, baselineY, tracking,
           [&](const FT_Bitmap& bm, int left, int top) {
               for (unsigned r = 0; r < bm.rows; ++r)
                   for (unsigned c = 0; c < bm.width; ++c) {
                       int x = left + int(c), y = top + int(r);
                       if (x < 0 || y < 0 || x >= mask.width || y >= mask.height) continue;
                       float k = bm.buffer[r * unsigned(std::abs(bm.pitch)) + c] / 255.0f;
                       // Adds to what the mask already holds, capped at full coverage, so
                       // overlapping glyphs join and several lines can share one mask.
                       mask.At(x, y) = std::min(1.0f, mask.At(x, y) + k);
                   }
           });
}

Mask RenderTextCentred(int width, int height, const Font& font, std::string_view text,
                       float pixelSize, float cx, float cy, float tracking) {
    TextExtent e = MeasureText(font, text, pixelSize, tracking);
    Mask mask(width, height);
    // Centres the ink rather than the advance widths: ink from 2 to 42 around a centre of 100 puts
    // the pen at 78, so the ink covers 80 to 120.
    RenderText(mask, font, text, pixelSize, cx - (e.x0 + e.x1) / 2, cy - (e.y0 + e.y1) / 2, tracking);
    return mask;
}

// ---------------------------------------------------------------------------- style
void PaintLettering(Canvas& canvas, const Mask& letters, const LetterStyle& style) {
    // Ink box for the gradient.
    int top = letters.height, bottom = -1;
    for (int y = 0; y < letters.height; ++y)
        for (int x = 0; x < letters.width; ++x)
            if (letters.At(x, y) > 0.05f) top = std::min(top, y), bottom = std::max(bottom, y);
    // An empty mask paints nothing, not even a glow.
    if (bottom < top) return;

    // Layers go on from back to front: glow, shadow, rim, fill, highlight. Changing the order
    // would cover the letters.
    if (style.glowRadius > 0) AddMask(canvas, Blur(Dilate(letters, style.glowRadius * 0.3f), style.glowRadius), 0, 0, style.glow);
    if (style.shadowBlur > 0) {
        Mask shadow(letters.width, letters.height);
        const int dx = int(std::lround(style.shadowDx)), dy = int(std::lround(style.shadowDy));
        // Reading from x - dx moves the shadow right for a positive dx, and down for a positive
        // dy.
        for (int y = 0; y < letters.height; ++y)
            for (int x = 0; x < letters.width; ++x) shadow.At(x, y) = letters.Sample(x - dx, y - dy);
        FillMask(canvas, Blur(shadow, style.shadowBlur), 0, 0, style.shadow);
    }
    if (style.rimWidth > 0) {
        Mask rim = Dilate(letters, style.rimWidth);
        if (style.rimSoftness > 0) {
            // Soften only outwards: the rim keeps full strength where it meets the letters.
            Mask soft = Blur(rim, style.rimSoftness);
            // Letter coverage of 0.25 or more keeps the unblurred rim value; where coverage is 0
            // the blurred value is used.
            for (size_t i = 0; i < rim.v.size(); ++i) rim.v[i] = std::max(soft.v[i], std::min(rim.v[i], letters.v[i] * 4));
        }
        FillMask(canvas, rim, 0, 0, style.rim);
    }
    // At least 1, so ink a single row high does not divide by zero. With ink from row 10 to 60,
    // row 35 takes the gradient at 0.5.
    const float span = float(std::max(1, bottom - top));
    FillMask(canvas, letters, 0, 0,
             [&](int, int y) { return GradientAt(style.fill, float(y - top) / span); });
    if (style.highlight > 0) {
        // Bevel: light along the upper edges of strokes, where the coverage above is lower.
        Mask light(letters.width, letters.height);
        // The highlight setting changes how far up to compare, not the brightness: 1 looks three
        // rows up, and small values still look one row up.
        const int reach = std::max(1, int(std::lround(style.highlight * 3)));
        for (int y = 0; y < letters.height; ++y)
            for (int x = 0; x < letters.width; ++x) {
                float here = letters.At(x, y);
                // Full coverage under an empty row gives 0.6, and the inside of a stroke gives 0.
                // The second factor keeps the light on the letters.
                light.At(x, y) = Clamp01(here - letters.Sample(x, y - reach)) * here * 0.6f;
            }
        AddMask(canvas, Blur(light, 1.0f), 0, 0, {1.0f, 0.97f, 0.85f, 1.0f});
    }
}

// The rim's softness follows its width, so a width of 5 gets a softness of 4, and a width of 0
// makes PaintLettering skip the rim.
LetterStyle WarmGoldStyle(float rimWidth) {
    LetterStyle s;
    s.fill = {Rgb(255, 246, 200), Rgb(255, 214, 110), Rgb(222, 150, 40), Rgb(250, 196, 90)};
    s.rimWidth = rimWidth;
    s.rimSoftness = rimWidth * 0.8f;
    s.rim = {0.10f, 0.04f, 0.01f, 0.9f};
    return s;
}

LetterStyle CreamStyle(float rimWidth) {
    LetterStyle s;
    s.fill = {Rgb(255, 255, 250), Rgb(255, 244, 214), Rgb(242, 220, 170)};
    s.rimWidth = rimWidth;
    s.rimSoftness = rimWidth * 0.8f;
    s.rim = {0.06f, 0.03f, 0.02f, 0.9f};
    return s;
}

}  // namespace content
