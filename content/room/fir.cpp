// The fir's shape and its body. The tree is a stack of whorls, each a skirt of needles that
// falls from the trunk to a rim of lobes (the branch tips). The
// skirts are opaque and lightmapped, a mesh object of the room: where the eye cannot see into
// the tree there is nothing to see through, and a software rasterizer shades each of their
// pixels once, behind the depth test. The model's few alpha-tested cards only break the rims'
// outline and the decorations sit on the skirts (models.cpp).
#include <algorithm>

#include "content/room/room.h"

namespace content::room {

namespace {

constexpr float kPi = 3.14159265f;
constexpr float kTau = 2 * kPi;
constexpr int kTiers = 15;
constexpr float kFirstRim = 15.0f, kTierStep = 6.3f, kSkirtHeight = 9.6f;
constexpr float kTrunk = 2.6f;

float TierZ(int tier) { return kFirstRim + kTierStep * float(tier); }

// How far the skirt reaches at the top, where the tier above hides it; the last one ends in
// the leader's point.
float SkirtTopRadius(int tier) {
    return tier == kTiers - 1 ? 0.3f : std::max(kTrunk, FirRadius(TierZ(tier) + kSkirtHeight) * 0.3f);
}

// The skirt's outline from the rim (s = 0) to the top (s = 1): steep at the tips, flat near
// the trunk. Fractions of the drop in radius and of the skirt's height.
float SkirtRise(float s) { return 0.55f * s + 0.45f * (1 - (1 - s) * (1 - s)); }
float SkirtInset(float s) { return 0.4f * s + 0.6f * s * s; }

}  // namespace

float FirRadius(float z) { return 2.0f + 36.0f * std::pow(std::max(0.0f, (113.0f - z) / 99.0f), 0.95f); }

int FirTierCount() { return kTiers; }

float FirTierZ(int tier) { return TierZ(tier); }

int FirLobes(int tier) { return std::max(7, int(std::lround(kTau * FirRadius(TierZ(tier)) * 0.84f / 9.5f))); }

float FirLobe(int tier, float angle) {
    const int n = FirLobes(tier);
    const float phase = kTau * Hash(tier, 0, 211);
    // Lobes of uneven width and height round the rim: a cosine bent by a slower one.
    const float bend = 0.55f * std::sin(2 * angle + kTau * Hash(tier, 1, 211));
    const float c = 0.5f + 0.5f * std::cos(float(n) * angle + phase + bend);
    const int lobe = int(std::floor((float(n) * angle + phase + bend) / kTau + 0.5f));
    const float height = 0.7f + 0.3f * Hash(tier, ((lobe % n) + n) % n, 212);
    return std::pow(c, 1.4f) * height;
}

// The lobes stand out further on the small whorls near the top, whose outline would
// otherwise be a smooth cone.
float FirRimRadius(int tier, float angle) {
    const float r = FirRadius(TierZ(tier)), depth = 0.17f + 0.12f * Clamp01((14 - r) / 10);
    return r * (0.92f - depth + depth * FirLobe(tier, angle));
}

float FirRimZ(int tier, float angle) { return TierZ(tier) - 2.0f * FirLobe(tier, angle); }

V3 FirSkirtPoint(int tier, float angle, float s) {
    const float rim = FirRimRadius(tier, angle), top = SkirtTopRadius(tier);
    const float r = rim - (rim - top) * SkirtInset(s);
    const float z0 = FirRimZ(tier, angle), z1 = TierZ(tier) + kSkirtHeight;
    const float z = z0 + (z1 - z0) * SkirtRise(s);
    return {r * std::cos(angle), r * std::sin(angle), z};
}

float FirBodyRadius(float angle, float z) {
    float best = 0;
    for (int t = 0; t < kTiers; ++t) {
        const float z0 = FirRimZ(t, angle), z1 = TierZ(t) + kSkirtHeight;
        if (z < z0 || z > z1) continue;
        // SkirtRise is monotonic: find s by bisection.
        float lo = 0, hi = 1;
        for (int i = 0; i < 20; ++i) {
            const float mid = 0.5f * (lo + hi);
            (z0 + (z1 - z0) * SkirtRise(mid) < z ? lo : hi) = mid;
        }
        const V3 p = FirSkirtPoint(t, angle, 0.5f * (lo + hi));
        best = std::max(best, std::hypot(p.x, p.y));
    }
    return best;
}

Frame FirFrame() { return AtRotZ(kFirPlace, kFirYaw); }

void BuildFirBody(RoomScene& s) {
    s.objects.emplace_back();
    RoomObject& o = s.objects.back();
    o.name = "firbody";
    o.materials = {Material{"tex_firneedles.tga", false, "", ""}};
    o.texelSize = 1.0f;
    o.lightmapName = "lm_firbody.tga";
    const Frame f = FirFrame();
    Mesh& m = o.mesh;
    constexpr float kTile = 16.0f;  // about so many units per repeat of the needle texture
    // A grid over (angle, profile) whose corners `at` places; one lightmap chart for it.
    auto grid = [&](int segments, const std::vector<float>& rows, float chartW, auto at) {
        const int chart = int(m.charts.size());
        std::vector<V3> p((size_t(segments) + 1) * rows.size());
        for (size_t j = 0; j < rows.size(); ++j)
            for (int k = 0; k <= segments; ++k) p[j * size_t(segments + 1) + size_t(k)] = at(kTau * float(k % segments) / float(segments), rows[j]);
        std::vector<float> arc(rows.size(), 0.0f);
        for (size_t j = 1; j < rows.size(); ++j) {
            float sum = 0;
            for (int k = 0; k < segments; ++k)
                sum += Length(p[j * size_t(segments + 1) + size_t(k)] - p[(j - 1) * size_t(segments + 1) + size_t(k)]);
            arc[j] = arc[j - 1] + sum / float(segments);
        }
        m.charts.push_back({chartW, std::max(arc.back(), 0.5f)});
        auto P = [&](size_t j, int k) { return p[j * size_t(segments + 1) + size_t(k)]; };
        auto corner = [&](size_t j, int k) {
            Corner c;
            // The normal from the neighbours along both directions of the grid.
            const int kp = (k + 1) % segments, km = (k + segments - 1) % segments;
            const V3 du = P(j, kp) - P(j, km);
            const V3 dv = P(std::min(j + 1, rows.size() - 1), k) - P(j == 0 ? 0 : j - 1, k);
            const V3 n = Normalize(Cross(du, dv));
            c.p = f.Point(P(j, k));
            c.n = f.Dir(n);
            c.s = float(k) / float(segments);
            c.t = arc[j] / m.charts.back().h;
            c.u = c.s * std::max(1.0f, std::round(chartW / kTile));  // whole repeats round
            c.v = arc[j] / kTile;
            return c;
        };
        for (size_t j = 0; j + 1 < rows.size(); ++j) {
            for (int k = 0; k < segments; ++k) {
                Corner a = corner(j, k), b = corner(j, k + 1), c = corner(j + 1, k + 1), d = corner(j + 1, k);
                for (const Corner& x : {a, b, c, a, c, d}) m.corners.push_back(x);
                m.material.push_back(0), m.material.push_back(0);
                m.chart.push_back(chart), m.chart.push_back(chart);
            }
        }
    };
    // Top down: each skirt's upper part lies inside the whorl above, whose pixels are then
    // already there to turn it away before it is shaded.
    for (int t = kTiers - 1; t >= 0; --t) {
        const float rim = FirRadius(TierZ(t)) * 0.84f;
        const int segments = std::clamp(FirLobes(t) * 3, 15, 63);
        // the top of the skirt, rim to trunk; no eye of the flights looks up under a rim
        // (from below it the rim's outer face still faces the eye), so the skirts have no
        // underside
        grid(segments, {0.0f, 0.14f, 0.42f, 1.0f}, kTau * rim,
             [&](float a, float s) { return FirSkirtPoint(t, a, s); });
    }
    // A mesh object draws its triangles in the order stored, and every view of the tree looks
    // at it from the room's middle: nearest the middle first, so that what lies behind the
    // near side (the far side, the skirts' tops inside the whorls above) meets the depth
    // test already filled and is turned away before it is shaded.
    const V3 towards = Normalize(V3{0, 0, 0} - V3{kFirPlace.x, kFirPlace.y, 0});
    std::vector<std::pair<float, size_t>> keyed;
    for (size_t t = 0; t < m.TriangleCount(); ++t) {
        const V3 c = (m.corners[3 * t].p + m.corners[3 * t + 1].p + m.corners[3 * t + 2].p) * (1.0f / 3);
        keyed.push_back({-Dot(c, towards), t});
    }
    std::stable_sort(keyed.begin(), keyed.end());
    Mesh sorted;
    sorted.charts = m.charts;
    for (const auto& [key, t] : keyed) {
        for (int k = 0; k < 3; ++k) sorted.corners.push_back(m.corners[3 * t + size_t(k)]);
        sorted.material.push_back(m.material[t]);
        sorted.chart.push_back(m.chart[t]);
    }
    m = std::move(sorted);
}

}  // namespace content::room
