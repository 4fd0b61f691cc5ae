// The part of a cut-out texture that can show, as a convex polygon with few corners: the
// cards that carry the texture are cut to it, so they cover little more than their opaque
// texels.
#include <algorithm>
#include <limits>

#include "content/room/room.h"

namespace content::room {

namespace {

using Point = std::array<float, 2>;

float Turn(Point o, Point a, Point b) { return (a[0] - o[0]) * (b[1] - o[1]) - (a[1] - o[1]) * (b[0] - o[0]); }

// Counter-clockwise, without collinear corners (monotone chain).
Outline ConvexHull(std::vector<Point> points) {
    std::sort(points.begin(), points.end());
    points.erase(std::unique(points.begin(), points.end()), points.end());
    if (points.size() < 3) return points;
    Outline hull(2 * points.size());
    size_t k = 0;
    for (const Point& p : points) {
        while (k >= 2 && Turn(hull[k - 2], hull[k - 1], p) <= 0) --k;
        hull[k++] = p;
    }
    const size_t lower = k + 1;
    for (size_t i = points.size() - 1; i-- > 0;) {
        while (k >= lower && Turn(hull[k - 2], hull[k - 1], points[i]) <= 0) --k;
        hull[k++] = points[i];
    }
    hull.resize(k - 1);
    return hull;
}

// Where the line of edge a→b, carried on past b, meets the line of edge d→c carried on past
// c: the corner that replaces b and c when the edge between them is dropped.
bool MeetBeyond(Point a, Point b, Point c, Point d, Point& meet) {
    const Point d1{b[0] - a[0], b[1] - a[1]}, d2{c[0] - d[0], c[1] - d[1]};
    const float denominator = d1[0] * d2[1] - d1[1] * d2[0];
    if (std::fabs(denominator) < 1e-12f) return false;
    const Point bc{c[0] - b[0], c[1] - b[1]};
    const float s = (bc[0] * d2[1] - bc[1] * d2[0]) / denominator;
    const float t = (bc[0] * d1[1] - bc[1] * d1[0]) / denominator;
    if (s < 0 || t < 0) return false;
    meet = {b[0] + s * d1[0], b[1] + s * d1[1]};
    return true;
}

bool InUnitSquare(Point& p) {
    constexpr float kSlack = 1e-5f;
    for (float& x : p) {
        if (x < -kSlack || x > 1 + kSlack) return false;
        x = std::clamp(x, 0.0f, 1.0f);
    }
    return true;
}

}  // namespace

Outline OpaqueOutline(const Image& image, size_t maxCorners) {
    const Outline square{{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    const float w = float(image.width), h = float(image.height);
    std::vector<Point> points;
    for (int y = 0; y < image.height; ++y) {
        int first = image.width, last = -1;
        for (int x = 0; x < image.width; ++x) {
            if (image.At(x, y)[3] == 0) continue;
            first = std::min(first, x);
            last = x;
        }
        if (last < 0) continue;
        // The texels' squares grown by a texel; rows are stored top first.
        const float top = std::min(1.0f, 1 - float(y - 1) / h), bottom = std::max(0.0f, 1 - float(y + 2) / h);
        const float left = std::max(0.0f, float(first - 1) / w), right = std::min(1.0f, float(last + 2) / w);
        for (float u : {left, right})
            for (float v : {bottom, top}) points.push_back({u, v});
    }
    Outline outline = ConvexHull(std::move(points));
    if (outline.size() < 3) return square;

    // Drop the edge whose removal adds the least area until few enough corners are left.
    while (outline.size() > maxCorners) {
        const size_t n = outline.size();
        size_t best = n;
        float bestArea = std::numeric_limits<float>::max();
        Point bestMeet{};
        for (size_t i = 0; i < n; ++i) {
            Point meet;
            const Point &a = outline[(i + n - 1) % n], &b = outline[i], &c = outline[(i + 1) % n], &d = outline[(i + 2) % n];
            if (!MeetBeyond(a, b, c, d, meet) || !InUnitSquare(meet)) continue;
            const float area = std::fabs(Turn(b, meet, c));
            if (area < bestArea) best = i, bestArea = area, bestMeet = meet;
        }
        if (best == n) return square;
        outline[best] = bestMeet;
        outline.erase(outline.begin() + std::ptrdiff_t((best + 1) % n));
    }
    return outline;
}

}  // namespace content::room
