// Procedural painting for the generator: a float canvas, noise, gradients, soft shapes
// described by signed distances, blurs and glows. Everything is deterministic: noise is a
// hash of integer coordinates and a seed, never a random-number generator.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "content/image.h"

namespace content {

// ---------------------------------------------------------------------------- colour
// Straight (not premultiplied) RGBA, 0..1 per channel.
struct Color {
    float r = 0, g = 0, b = 0, a = 1;
};

Color Rgb(int r, int g, int b, float a = 1.0f);  // from 0..255 components
Color Mix(const Color& x, const Color& y, float t);
Color Scale(const Color& c, float k);  // scales r, g, b; keeps alpha
float Clamp01(float v);
float SmoothStep(float edge0, float edge1, float v);

// ---------------------------------------------------------------------------- canvas
struct Canvas {
    int width = 0;
    int height = 0;
    std::vector<Color> px;  // rows top first

    Canvas() = default;
    Canvas(int w, int h, Color fill = {0, 0, 0, 0});
    Color& At(int x, int y) { return px[size_t(y) * size_t(width) + size_t(x)]; }
    const Color& At(int x, int y) const { return px[size_t(y) * size_t(width) + size_t(x)]; }
};

// Composites `c` with extra coverage `k` (0..1) over one pixel ("over" operator).
void BlendPixel(Canvas& canvas, int x, int y, const Color& c, float k);
// Adds light: rgb += c.rgb * k * c.a; alpha grows towards 1 as light is added.
void AddPixel(Canvas& canvas, int x, int y, const Color& c, float k);
// Composites `top` over `base`, with `top`'s top-left corner at (x, y).
void DrawCanvas(Canvas& base, const Canvas& top, int x, int y);

// 8-bit conversion with a faint ordered dither so that dark gradients do not band.
Image ToImage(const Canvas& canvas);
Canvas FromImage(const Image& image);

// Area-averaged resampling (for thumbnails); alpha-weighted so transparent pixels do not
// darken the edges.
Canvas Resample(const Canvas& source, int width, int height);

// ---------------------------------------------------------------------------- masks
// A coverage map, 0..1, rows top first: lettering, outlines and glows are built from these.
struct Mask {
    int width = 0;
    int height = 0;
    std::vector<float> v;

    Mask() = default;
    Mask(int w, int h) : width(w), height(h), v(size_t(w) * size_t(h), 0.0f) {}
    float& At(int x, int y) { return v[size_t(y) * size_t(width) + size_t(x)]; }
    float At(int x, int y) const { return v[size_t(y) * size_t(width) + size_t(x)]; }
    // 0 outside the mask.
    float Sample(int x, int y) const {
        return x < 0 || y < 0 || x >= width || y >= height ? 0.0f : At(x, y);
    }
};

// Gaussian-like blur (three box passes) of the given radius in pixels.
Mask Blur(const Mask& mask, float radius);
// Grows the coverage by `radius` pixels (maximum over a disc), keeping soft edges.
Mask Dilate(const Mask& mask, float radius);
// Paints `mask` onto the canvas with its top-left corner at (x, y); `colorAt` gives the
// colour per canvas pixel.
void FillMask(Canvas& canvas, const Mask& mask, int x, int y,
              const std::function<Color(int, int)>& colorAt);
void FillMask(Canvas& canvas, const Mask& mask, int x, int y, const Color& color);
void AddMask(Canvas& canvas, const Mask& mask, int x, int y, const Color& color);

// ---------------------------------------------------------------------------- noise
float Hash(int x, int y, uint32_t seed);                  // 0..1
float ValueNoise(float x, float y, uint32_t seed);        // smooth, 0..1
float Fbm(float x, float y, int octaves, uint32_t seed);  // 0..1, octaves of value noise

// ---------------------------------------------------------------------------- gradients
// Fills the rectangle [x0, x1) × [y0, y1) with a vertical gradient through evenly
// spaced colour stops.
void FillVerticalGradient(Canvas& canvas, int x0, int y0, int x1, int y1,
                          const std::vector<Color>& stops);
// Colour at t (0..1) along evenly spaced stops.
Color GradientAt(const std::vector<Color>& stops, float t);

// ---------------------------------------------------------------------------- shapes
// Shapes are signed distance functions in pixels (negative inside). FillShape covers the
// pixels of the bounding box, with an edge `softness` pixels wide (at least one pixel, so
// edges are antialiased).
using Distance = std::function<float(float x, float y)>;
struct Box {
    float x0, y0, x1, y1;
};
void FillShape(Canvas& canvas, const Box& bounds, const Distance& shape, const Color& color,
               float softness = 1.0f);
void FillShape(Canvas& canvas, const Box& bounds, const Distance& shape,
               const std::function<Color(float x, float y)>& colorAt, float softness = 1.0f);

Distance Circle(float cx, float cy, float radius);
Distance Ellipse(float cx, float cy, float rx, float ry);  // approximate distance
Distance RoundedBox(float x0, float y0, float x1, float y1, float radius);
Distance Segment(float ax, float ay, float bx, float by, float halfWidth);
Distance Triangle(float ax, float ay, float bx, float by, float cx, float cy);
Distance Star(float cx, float cy, float outer, float inner, int points, float rotation);
Distance Union(Distance a, Distance b);

// Soft disc: full colour at the centre fading to nothing at `radius`.
void SoftDisc(Canvas& canvas, float cx, float cy, float radius, const Color& color);
// Additive glow of light around a point, falling off like 1 / (1 + (d / radius)^2),
// cut off smoothly at `reach` × radius.
void Glow(Canvas& canvas, float cx, float cy, float radius, const Color& color,
          float reach = 6.0f);
// Fades alpha to zero towards the edges over `width` pixels (the outermost ring is fully
// transparent), so that a filtered texture never bleeds from one edge to the other.
void FadeBorder(Canvas& canvas, int width);
// Darkens the corners: multiplies rgb by 1 - strength × (distance from centre)^2.
void Vignette(Canvas& canvas, float strength);

}  // namespace content
