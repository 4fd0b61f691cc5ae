/*
 * Shapes as distance functions, and the routines that paint them. The makers return closures that
 * hold their parameters by value, so a shape can outlive the call that made it and be combined
 * with others. FillShape evaluates one at each pixel centre and turns the distance into coverage
 * for BlendPixel. SoftDisc and Glow skip the closures and compute their own falloff.
 */
#include <algorithm>
#include <cmath>

#include "content/paint.h"

namespace content {

void FillShape(Canvas& canvas, const Box& bounds, const Distance& shape,
               const std::function<Color(float x, float y)>& colorAt, float softness) {
    softness = std::max(softness, 1.0f);
    // The bounds must enclose the whole shape, because nothing beyond them plus `softness` is
    // painted; bounds that are too large only cost time.
    const int x0 = std::max(0, int(std::floor(bounds.x0 - softness)));
    const int y0 = std::max(0, int(std::floor(bounds.y0 - softness)));
    const int x1 = std::min(canvas.width, int(std::ceil(bounds.x1 + softness)));
    const int y1 = std::min(canvas.height, int(std::ceil(bounds.y1 + softness)));
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x) {
            const float px = x + 0.5f, py = y + 0.5f;
            // Coverage is one half on the outline and reaches 1 or 0 half a `softness` to either
            // side. With softness 1, a centre 0.25 pixels outside gets 0.25.
            const float k = Clamp01(0.5f - shape(px, py) / softness);
            if (k > 0) BlendPixel(canvas, x, y, colorAt(px, py), k);
        }
}

void FillShape(Canvas& canvas, const Box& bounds, const Distance& shape, const Color& color,
               float softness) {
    FillShape(canvas, bounds, shape, [&](float, float) { return color; }, softness);
}

Distance Circle(float cx, float cy, float radius) {
    return [=](float x, float y) { return std::hypot(x - cx, y - cy) - radius; };
}

Distance Ellipse(float cx, float cy, float rx, float ry) {
    // Distance scaled by the smaller radius: exact enough for antialiased edges.
    return [=](float x, float y) {
        float dx = (x - cx) / rx, dy = (y - cy) / ry;
        // Exact along the shorter axis but too small along the longer one: with radii 20 and 5, a
        // point 4 pixels beyond the long end measures 1, so the edge is softer there. Both radii
        // must be above zero.
        return (std::sqrt(dx * dx + dy * dy) - 1.0f) * std::min(rx, ry);
    };
}

Distance RoundedBox(float x0, float y0, float x1, float y1, float radius) {
    const float cx = (x0 + x1) / 2, cy = (y0 + y1) / 2;
    // The half-size of an inner box inset by `radius`; the rounded outline is everything within
    // `radius` of it. The radius should not exceed half the shorter side.
    const float hx = (x1 - x0) / 2 - radius, hy = (y1 - y0) / 2 - radius;
    return [=](float x, float y) {
        float qx = std::abs(x - cx) - hx, qy = std::abs(y - cy) - hy;
        float outside = std::hypot(std::max(qx, 0.0f), std::max(qy, 0.0f));
        // One term is zero unless the point is outside the inner box, the other unless it is
        // inside. For a 20 × 10 box with radius 3, the centre gives 0 - 2 - 3 = -5, its true
        // depth.
        return outside + std::min(std::max(qx, qy), 0.0f) - radius;
    };
}

Distance Segment(float ax, float ay, float bx, float by, float halfWidth) {
    return [=](float x, float y) {
        float px = x - ax, py = y - ay, dx = bx - ax, dy = by - ay;
        float len2 = dx * dx + dy * dy;
        // Clamping to the ends gives the line round caps, and a segment of no length becomes a
        // disc.
        float t = len2 > 0 ? Clamp01((px * dx + py * dy) / len2) : 0.0f;
        return std::hypot(px - dx * t, py - dy * t) - halfWidth;
    };
}

Distance Triangle(float ax, float ay, float bx, float by, float cx, float cy) {
    return [=](float x, float y) {
        auto edge = [&](float x0, float y0, float x1, float y1) {
            float ex = x1 - x0, ey = y1 - y0, wx = x - x0, wy = y - y0;
            float t = Clamp01((wx * ex + wy * ey) / (ex * ex + ey * ey));
            return std::hypot(wx - ex * t, wy - ey * t);
        };
        float d = std::min({edge(ax, ay, bx, by), edge(bx, by, cx, cy), edge(cx, cy, ax, ay)});
        auto side = [&](float x0, float y0, float x1, float y1) {
            return (x1 - x0) * (y - y0) - (y1 - y0) * (x - x0);
        };
        float s0 = side(ax, ay, bx, by), s1 = side(bx, by, cx, cy), s2 = side(cx, cy, ax, ay);
        // Equal signs on all three sides mean inside; accepting either sign lets the corners be
        // given clockwise or anticlockwise.
        bool inside = (s0 >= 0 && s1 >= 0 && s2 >= 0) || (s0 <= 0 && s1 <= 0 && s2 <= 0);
        return inside ? -d : d;
    };
}

Distance Star(float cx, float cy, float outer, float inner, int points, float rotation) {
    return [=](float x, float y) {
        // Distance to the polygon of 2 × points corners, alternating outer and inner radius.
        const int n = points * 2;
        float best = 1e9f;
        int crossings = 0;
        for (int i = 0; i < n; ++i) {
            auto corner = [&](int k, float& px, float& py) {
                float angle = rotation + float(k) * 3.14159265f / float(points);
                float r = (k % 2 == 0) ? outer : inner;
                // With rotation 0 the first outer corner points straight up, since y grows
                // downwards.
                px = cx + r * std::sin(angle);
                py = cy - r * std::cos(angle);
            };
            float x0, y0, x1, y1;
            corner(i, x0, y0);
            corner((i + 1) % n, x1, y1);
            float ex = x1 - x0, ey = y1 - y0, wx = x - x0, wy = y - y0;
            float t = Clamp01((wx * ex + wy * ey) / (ex * ex + ey * ey));
            best = std::min(best, std::hypot(wx - ex * t, wy - ey * t));
            // Counts the edges crossed by a ray to the right; an odd total means inside. The
            // strict comparison counts a corner shared by two edges only once and skips level
            // edges, so ey is never zero in the division.
            if ((y0 > y) != (y1 > y) && x < x0 + (y - y0) * ex / ey) ++crossings;
        }
        return (crossings % 2) ? -best : best;
    };
}

Distance Union(Distance a, Distance b) {
    // The smaller distance is exact outside both shapes; where they overlap it may understate the
    // depth, which matters only for wide softness.
    return [a = std::move(a), b = std::move(b)](float x, float y) { return std::min(a(x, y), b(x, y)); };
}

void SoftDisc(Canvas& canvas, float cx, float cy, float radius, const Color& color) {
    const int x0 = std::max(0, int(cx - radius)), x1 = std::min(canvas.width, int(cx + radius) + 1);
    const int y0 = std::max(0, int(cy - radius)), y1 = std::min(canvas.height, int(cy + radius) + 1);
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x) {
            float d = std::hypot(x + 0.5f - cx, y + 0.5f - cy) / radius;
            if (d < 1) BlendPixel(canvas, x, y, color, SmoothStep(1.0f, 0.0f, d));
        }
}

void Glow(Canvas& canvas, float cx, float cy, float radius, const Color& color, float reach) {
    const float extent = radius * reach;
    const int x0 = std::max(0, int(cx - extent)), x1 = std::min(canvas.width, int(cx + extent) + 1);
    const int y0 = std::max(0, int(cy - extent)), y1 = std::min(canvas.height, int(cy + extent) + 1);
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x) {
            float d = std::hypot(x + 0.5f - cx, y + 0.5f - cy);
            if (d >= extent) continue;
            float q = d / radius;
            // Brightness is one half at `radius` when reach is at least 2. At the default reach of
            // 6 the bare falloff would still be 1/37 at the limit, so the second factor fades it
            // out over the outer half to avoid a visible ring.
            float k = 1.0f / (1.0f + q * q) * SmoothStep(extent, extent * 0.5f, d);
            AddPixel(canvas, x, y, color, k);
        }
}

}  // namespace content
