/*
 * Blurring, growing and painting of coverage masks. Blur and Dilate return new masks of the same
 * size, so whatever spreads past the border is lost and a mask needs room around its content.
 * FillMask and AddMask then turn coverage into colour through BlendPixel and AddPixel, which do
 * the clipping.
 */
#include <algorithm>
#include <cmath>

#include "content/paint.h"

namespace content {

namespace {

// One box pass of half-width r along rows (horizontal) or columns, with zero outside.
Mask BoxPass(const Mask& in, int r, bool horizontal) {
    Mask out(in.width, in.height);
    const int n = horizontal ? in.width : in.height;
    const int lines = horizontal ? in.height : in.width;
    const float norm = 1.0f / float(2 * r + 1);
    for (int line = 0; line < lines; ++line) {
        auto get = [&](int i) {
            if (i < 0 || i >= n) return 0.0f;
            return horizontal ? in.At(i, line) : in.At(line, i);
        };
        // A running sum keeps the cost per pixel independent of r. Before each write it covers i -
        // r to i + r; afterwards the next value enters and the oldest leaves. Both are read from
        // `in`, so the results must go to a separate mask.
        float sum = 0;
        for (int i = -r; i <= r; ++i) sum += get(i);
        for (int i = 0; i < n; ++i) {
            (horizontal ? out.At(i, line) : out.At(line, i)) = sum * norm;
            sum += get(i + r + 1) - get(i - r);
        }
    }
    return out;
}

}  // namespace

Mask Blur(const Mask& mask, float radius) {
    // Three box passes approximate a Gaussian with sigma ≈ radius / 2.
    int r = std::max(1, int(std::lround(radius / 2.0f)));
    Mask m = mask;
    for (int pass = 0; pass < 3; ++pass) m = BoxPass(BoxPass(m, r, true), r, false);
    return m;
}

Mask Dilate(const Mask& mask, float radius) {
    Mask out(mask.width, mask.height);
    const int r = int(std::ceil(radius));
    for (int y = 0; y < mask.height; ++y)
        for (int x = 0; x < mask.width; ++x) {
            float best = 0;
            for (int dy = -r; dy <= r; ++dy)
                for (int dx = -r; dx <= r; ++dx) {
                    float d = std::sqrt(float(dx * dx + dy * dy));
                    // For radius 4 the weight is 1 up to distance 3.5, 0.5 at 4 and 0 from 4.5.
                    float w = Clamp01(radius + 0.5f - d);  // soft rim of the disc
                    if (w > 0) best = std::max(best, mask.Sample(x + dx, y + dy) * w);
                }
            out.At(x, y) = best;
        }
    return out;
}

void FillMask(Canvas& canvas, const Mask& mask, int x, int y,
              const std::function<Color(int, int)>& colorAt) {
    for (int j = 0; j < mask.height; ++j)
        for (int i = 0; i < mask.width; ++i) {
            float k = mask.At(i, j);
            if (k > 0) BlendPixel(canvas, x + i, y + j, colorAt(x + i, y + j), k);
        }
}

void FillMask(Canvas& canvas, const Mask& mask, int x, int y, const Color& color) {
    FillMask(canvas, mask, x, y, [&](int, int) { return color; });
}

void AddMask(Canvas& canvas, const Mask& mask, int x, int y, const Color& color) {
    for (int j = 0; j < mask.height; ++j)
        for (int i = 0; i < mask.width; ++i) {
            float k = mask.At(i, j);
            if (k > 0) AddPixel(canvas, x + i, y + j, color, k);
        }
}

}  // namespace content
