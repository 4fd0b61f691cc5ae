/*
 * Colour arithmetic and compositing on a float canvas of straight-alpha pixels. Drawing goes
 * through BlendPixel, which covers, or AddPixel, which brightens; both drop pixels outside the
 * canvas, so callers may place shapes and masks partly off it. Channels may climb past 1 while
 * light accumulates, and ToImage clamps them when the finished picture becomes 8-bit. FadeBorder
 * and Vignette change the pixels already present, so they must follow the drawing they are meant
 * to affect.
 */
#include <algorithm>
#include <cmath>

#include "content/paint.h"

namespace content {

// ---------------------------------------------------------------------------- colour
Color Rgb(int r, int g, int b, float a) { return {r / 255.0f, g / 255.0f, b / 255.0f, a}; }

// t is not clamped: a value outside 0..1 extrapolates past the two colours, so callers clamp where
// it can overshoot.
Color Mix(const Color& x, const Color& y, float t) {
    return {x.r + (y.r - x.r) * t, x.g + (y.g - x.g) * t, x.b + (y.b - x.b) * t,
            x.a + (y.a - x.a) * t};
}

Color Scale(const Color& c, float k) { return {c.r * k, c.g * k, c.b * k, c.a}; }

float Clamp01(float v) { return v < 0 ? 0 : v > 1 ? 1 : v; }

float SmoothStep(float edge0, float edge1, float v) {
    float t = Clamp01((v - edge0) / (edge1 - edge0));
    return t * t * (3 - 2 * t);
}

// ---------------------------------------------------------------------------- canvas
Canvas::Canvas(int w, int h, Color fill) : width(w), height(h), px(size_t(w) * size_t(h), fill) {}

void BlendPixel(Canvas& canvas, int x, int y, const Color& c, float k) {
    if (x < 0 || y < 0 || x >= canvas.width || y >= canvas.height) return;
    float sa = Clamp01(c.a * k);
    if (sa <= 0) return;
    Color& d = canvas.At(x, y);
    float outA = sa + d.a * (1 - sa);
    if (outA <= 0) return;
    // Dividing both shares by outA gives weights that sum to 1, which keeps the stored colour
    // straight: coverage 0.5 over alpha 0.5 gives outA 0.75 and weights 2/3 new, 1/3 old.
    float wd = d.a * (1 - sa) / outA, ws = sa / outA;
    d = {c.r * ws + d.r * wd, c.g * ws + d.g * wd, c.b * ws + d.b * wd, outA};
}

void AddPixel(Canvas& canvas, int x, int y, const Color& c, float k) {
    if (x < 0 || y < 0 || x >= canvas.width || y >= canvas.height) return;
    float s = c.a * k;
    if (s <= 0) return;
    Color& d = canvas.At(x, y);
    // Light on a transparent pixel becomes that light's colour at its own strength.
    float lum = std::max({c.r, c.g, c.b}) * s;
    float outA = Clamp01(d.a + lum * (1 - d.a));
    if (outA <= 0) return;
    // Colour times alpha must grow by exactly c * s, so the old colour is rescaled for the new
    // alpha before the light is added. On an opaque pixel keep is 1 and the light is simply added,
    // possibly beyond 1.
    float keep = d.a / outA;
    d.r = d.r * keep + c.r * s / outA;
    d.g = d.g * keep + c.g * s / outA;
    d.b = d.b * keep + c.b * s / outA;
    d.a = outA;
}

void DrawCanvas(Canvas& base, const Canvas& top, int x, int y) {
    for (int j = 0; j < top.height; ++j)
        for (int i = 0; i < top.width; ++i) BlendPixel(base, x + i, y + j, top.At(i, j), 1.0f);
}

Image ToImage(const Canvas& canvas) {
    // 4×4 Bayer matrix: a fraction of one 8-bit step, the same for every run.
    static const float kBayer[16] = {0, 8, 2, 10, 12, 4, 14, 6, 3, 11, 1, 9, 15, 7, 13, 5};
    Image image(canvas.width, canvas.height);
    for (int y = 0; y < canvas.height; ++y) {
        for (int x = 0; x < canvas.width; ++x) {
            const Color& c = canvas.At(x, y);
            // The offset runs from 1/32 to 31/32 and takes the place of rounding: a level of 10.25
            // becomes 11 in four pixels of every sixteen. Staying below 1, it cannot push 255 to
            // 256, and whole levels loaded by FromImage come back unchanged.
            float dither = (kBayer[(y & 3) * 4 + (x & 3)] + 0.5f) / 16.0f;
            uint8_t* p = image.At(x, y);
            const float ch[4] = {c.r, c.g, c.b, c.a};
            for (int k = 0; k < 4; ++k) p[k] = uint8_t(std::floor(Clamp01(ch[k]) * 255.0f + dither));
        }
    }
    return image;
}

Canvas FromImage(const Image& image) {
    Canvas canvas(image.width, image.height);
    for (int y = 0; y < image.height; ++y)
        for (int x = 0; x < image.width; ++x) {
            const uint8_t* p = image.At(x, y);
            canvas.At(x, y) = Rgb(p[0], p[1], p[2], p[3] / 255.0f);
        }
    return canvas;
}

Canvas Resample(const Canvas& source, int width, int height) {
    Canvas out(width, height);
    const double sx = double(source.width) / width, sy = double(source.height) / height;
    for (int y = 0; y < height; ++y) {
        const double y0 = y * sy, y1 = (y + 1) * sy;
        for (int x = 0; x < width; ++x) {
            const double x0 = x * sx, x1 = (x + 1) * sx;
            double r = 0, g = 0, b = 0, a = 0, area = 0;
            // Each source pixel counts by its overlap with the output pixel's footprint. Going
            // from 3 pixels to 2, the first output pixel spans 0 to 1.5 and takes weights 1 and
            // 0.5. The size checks stop a footprint end that rounds upwards from reading past the
            // source.
            for (int j = int(y0); j < int(std::ceil(y1)) && j < source.height; ++j) {
                double wy = std::min(y1, j + 1.0) - std::max(y0, double(j));
                for (int i = int(x0); i < int(std::ceil(x1)) && i < source.width; ++i) {
                    double w = wy * (std::min(x1, i + 1.0) - std::max(x0, double(i)));
                    const Color& c = source.At(i, j);
                    r += c.r * c.a * w, g += c.g * c.a * w, b += c.b * c.a * w;
                    a += c.a * w, area += w;
                }
            }
            // Colour is divided by the summed alpha, but alpha by the area. With no alpha at all
            // the pixel stays transparent black.
            if (a > 0) out.At(x, y) = {float(r / a), float(g / a), float(b / a), float(a / area)};
        }
    }
    return out;
}

// ---------------------------------------------------------------------------- gradients
Color GradientAt(const std::vector<Color>& stops, float t) {
    if (stops.empty()) return {};
    if (stops.size() == 1) return stops[0];
    float f = Clamp01(t) * float(stops.size() - 1);
    // Stopping at the last pair lets t = 1 land on the final stop with fraction 1 instead of
    // reading beyond it. With three stops, t = 0.75 gives f = 1.5, halfway between the second and
    // third.
    size_t i = std::min(size_t(f), stops.size() - 2);
    return Mix(stops[i], stops[i + 1], f - float(i));
}

void FillVerticalGradient(Canvas& canvas, int x0, int y0, int x1, int y1,
                          const std::vector<Color>& stops) {
    for (int y = std::max(0, y0); y < std::min(canvas.height, y1); ++y) {
        // t is measured from the unclipped y0, so a rectangle partly off the canvas keeps its
        // gradient. The - 1 puts the last stop exactly on the last row.
        Color c = GradientAt(stops, y1 - y0 > 1 ? float(y - y0) / float(y1 - y0 - 1) : 0.0f);
        for (int x = std::max(0, x0); x < std::min(canvas.width, x1); ++x) BlendPixel(canvas, x, y, c, 1);
    }
}

void FadeBorder(Canvas& canvas, int width) {
    for (int y = 0; y < canvas.height; ++y)
        for (int x = 0; x < canvas.width; ++x) {
            const int edge = std::min({x, y, canvas.width - 1 - x, canvas.height - 1 - y});
            // With width 2 the outer ring is multiplied by 0, the next by 0.5, and the rest is
            // untouched.
            if (edge < width) canvas.At(x, y).a *= SmoothStep(0.0f, float(width), float(edge));
        }
}

void Vignette(Canvas& canvas, float strength) {
    const float cx = canvas.width * 0.5f, cy = canvas.height * 0.5f;
    for (int y = 0; y < canvas.height; ++y)
        for (int x = 0; x < canvas.width; ++x) {
            float dx = (x + 0.5f - cx) / cx, dy = (y + 0.5f - cy) / cy;
            // The squared offsets sum to nearly 2 in a corner, so the 0.5 makes the loss there
            // about `strength`, and half that at the middle of a side.
            float k = std::max(0.0f, 1 - strength * (dx * dx + dy * dy) * 0.5f);
            Color& c = canvas.At(x, y);
            c.r *= k, c.g *= k, c.b *= k;
        }
}

}  // namespace content
