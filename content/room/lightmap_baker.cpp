// Lightmaps: each object's charts packed into one square texture, then every texel lit by
// the fire, the lamps, candles and tree lights, the moon through the windows and the room's
// ambient light, with soft shadows and ambient occlusion from the ray tracer.
#include <algorithm>
#include <atomic>
#include <cmath>
#include <thread>

#include "content/room/tracer.h"

namespace content::room {

namespace {

struct Rng {
    uint32_t s;
    explicit Rng(uint32_t seed) : s(seed * 747796405u + 2891336453u) {}
    // Uses 24 bits, as many as a float holds exactly, so the result lies in 0…1 and never reaches
    // 1.
    float Next() {
        s ^= s << 13, s ^= s >> 17, s ^= s << 5;
        return float(s & 0xFFFFFF) / float(0x1000000);
    }
};

// Mixes three numbers with different multipliers, so that swapping x and y gives another seed. The
// arithmetic is unsigned and may wrap.
uint32_t Seed(int a, int b, int c) {
    uint32_t h = uint32_t(a) * 0x9E3779B1u ^ (uint32_t(b) + 0x7F4A7C15u) * 0x85EBCA77u ^ (uint32_t(c) + 0x165667B1u) * 0xC2B2AE3Du;
    h ^= h >> 15;
    return h ? h : 1;
}

void Basis(V3 n, V3& t, V3& b) {
    // The helper axis changes to x when n is nearly vertical, because the cross product of two
    // almost parallel vectors is too short to normalise. n must be of unit length.
    V3 ref = std::fabs(n.z) < 0.9f ? V3{0, 0, 1} : V3{1, 0, 0};
    t = Normalize(Cross(ref, n));
    b = Cross(n, t);
}

struct ChartPlace {
    int x, y, w, h;  // inner texels, without the padding
};

// Places the charts in rows, tallest first, so that each row wastes little height. On false, `out`
// is only partly filled and must not be used.
bool Pack(const std::vector<Chart>& charts, float texel, int width, int height, std::vector<ChartPlace>& out) {
    std::vector<int> idx(charts.size());
    for (size_t i = 0; i < idx.size(); ++i) idx[i] = int(i);
    out.assign(charts.size(), {});
    for (size_t i = 0; i < charts.size(); ++i) {
        // The extra texel is there because the chart's edges fall on texel centres: n texels span
        // n − 1 steps. The floor at 1.8 gets ceil(222.2) + 1 = 224 by 168. The minimum of 2 leaves
        // at least one step.
        out[i].w = std::max(2, int(std::ceil(charts[i].w / texel)) + 1);
        out[i].h = std::max(2, int(std::ceil(charts[i].h / texel)) + 1);
    }
    // Stable, so charts of equal height keep their order and the layout is the same in every run.
    std::stable_sort(idx.begin(), idx.end(), [&](int a, int b) { return out[a].h > out[b].h; });
    int x = 0, y = 0, shelf = 0;
    const int pad = 1;
    for (int i : idx) {
        int w = out[i].w + 2 * pad, h = out[i].h + 2 * pad;
        if (w > width) return false;
        if (x + w > width) x = 0, y += shelf, shelf = 0;
        if (y + h > height) return false;
        out[i].x = x + pad, out[i].y = y + pad;
        x += w;
        shelf = std::max(shelf, h);
    }
    return true;
}

}  // namespace

std::array<int, 2> PackLightmap(Mesh& mesh, float texelSize, int maxSize) {
    std::vector<ChartPlace> place;
    // sides 16 × 16, 32 × 16, 32 × 32, … up to maxSize × maxSize, then a coarser density
    int width = 16, height = 16;
    float texel = texelSize;
    for (;;) {
        if (Pack(mesh.charts, texel, width, height, place)) break;
        // The size grows by doubling one side at a time; a coarser texel starts again from 16 ×
        // 16. The floor needs 226 × 170 with padding, fails at 256 × 128 and fits at 256 × 256.
        // Even the smallest chart takes 4 × 4, so maxSize must leave room for that many.
        if (height < width)
            height *= 2;
        else if (width < maxSize)
            width *= 2;
        else
            texel *= 1.2f, width = height = 16;
    }
    mesh.lm.resize(mesh.corners.size());
    for (size_t i = 0; i < mesh.corners.size(); ++i) {
        const Corner& c = mesh.corners[i];
        const ChartPlace& p = place[size_t(mesh.chart[i / 3])];
        // s = 0 lands on the centre of the chart's first texel and s = 1 on that of its last, so
        // filtering inside the chart does not reach its neighbours. For the floor that is 1.5 /
        // 256 to 224.5 / 256.
        mesh.lm[i] = {(float(p.x) + 0.5f + c.s * float(p.w - 1)) / float(width),
                      (float(p.y) + 0.5f + c.t * float(p.h - 1)) / float(height)};
    }
    return {width, height};
}

namespace {

struct Texel {
    V3 p, n;
    int chart = -1;
    int quality = 0;  // 2 centre inside its triangle, 1 near an edge
};

struct Job {
    // Points into s.objects, which must not grow while jobs exist.
    RoomObject* object;
    int objectIndex;
    std::vector<Texel> texels;
    std::vector<Rgb3> light;
    int width, height;
    bool twoSided;
};

void Rasterise(Job& job) {
    const Mesh& m = job.object->mesh;
    int W = job.width, H = job.height;
    job.texels.assign(size_t(W) * H, {});
    for (size_t f = 0; f < m.TriangleCount(); ++f) {
        float X[3], Y[3];
        // Subtracting 0.5 undoes the half texel added in packing, so whole numbers are texel
        // centres.
        for (int k = 0; k < 3; ++k) X[k] = m.lm[3 * f + k][0] * W - 0.5f, Y[k] = m.lm[3 * f + k][1] * H - 0.5f;
        float area = (X[1] - X[0]) * (Y[2] - Y[0]) - (X[2] - X[0]) * (Y[1] - Y[0]);
        if (std::fabs(area) < 1e-8f) continue;
        int x0 = std::max(0, int(std::floor(std::min({X[0], X[1], X[2]}) - 1))),
            x1 = std::min(W - 1, int(std::ceil(std::max({X[0], X[1], X[2]}) + 1)));
        int y0 = std::max(0, int(std::floor(std::min({Y[0], Y[1], Y[2]}) - 1))),
            y1 = std::min(H - 1, int(std::ceil(std::max({Y[0], Y[1], Y[2]}) + 1)));
        for (int y = y0; y <= y1; ++y) {
            for (int x = x0; x <= x1; ++x) {
                float px = float(x), py = float(y);
                float b1 = ((px - X[0]) * (Y[2] - Y[0]) - (X[2] - X[0]) * (py - Y[0])) / area;
                float b2 = ((X[1] - X[0]) * (py - Y[0]) - (px - X[0]) * (Y[1] - Y[0])) / area;
                float b0 = 1 - b1 - b2;
                float worst = std::min({b0, b1, b2});
                // Texels whose centre is just outside still count, with quality 1, as filtering
                // reads them along the edges. A triangle that truly contains the centre replaces
                // such a result; between equals the first one stays.
                int q = worst >= -1e-4f ? 2 : (worst > -0.25f ? 1 : 0);
                if (q == 0) continue;
                Texel& t = job.texels[size_t(y) * W + size_t(x)];
                if (q <= t.quality) continue;
                // Clamping pulls an outside centre back onto the triangle, so light is gathered at
                // a point on the surface instead of beyond its edge. The weights summed to 1
                // before, so the sum cannot be zero here.
                b0 = std::max(b0, 0.0f), b1 = std::max(b1, 0.0f), b2 = std::max(b2, 0.0f);
                float sum = b0 + b1 + b2;
                b0 /= sum, b1 /= sum, b2 /= sum;
                const Corner* c = &m.corners[3 * f];
                t.p = c[0].p * b0 + c[1].p * b1 + c[2].p * b2;
                t.n = Normalize(c[0].n * b0 + c[1].n * b1 + c[2].n * b2);
                t.chart = m.chart[f];
                t.quality = q;
            }
        }
    }
}

Rgb3 Irradiance(const RoomScene& s, const Tracer& tr, V3 p, V3 n, bool twoSided, Rng& rng) {
    Rgb3 e{0, 0, 0};
    // Rays start slightly off the surface so that they do not hit the surface they leave.
    V3 o = p + n * 0.15f;
    bool outside = p.x > 201 || p.y > 151;
    for (const PointLight& l : s.bakeLights) {
        V3 v = l.p - p;
        // The lower limit of 4 keeps the inverse square from exploding next to a light. A light's
        // colour is its strength at 100 units: at 200 a quarter arrives, at 50 four times as much.
        float d = std::max(Length(v), 4.0f);
        float ndl = Dot(n, v) / d;
        if (twoSided) ndl = std::fabs(ndl);
        if (ndl <= 0) continue;
        float fall = (100.0f / d) * (100.0f / d) * ndl;
        Rgb3 full = l.colour * fall;
        if (std::max({full.r, full.g, full.b}) < 0.004f) continue;
        int samples = fall * std::max({l.colour.r, l.colour.g, l.colour.b}) > 0.2f ? 4 : 2;
        float vis = 0;
        for (int i = 0; i < samples; ++i) {
            V3 j{rng.Next() - 0.5f, rng.Next() - 0.5f, rng.Next() - 0.5f};
            // Aiming at random points in a cube of ± radius about the light softens the shadow's
            // edge.
            V3 target = l.p + j * (2 * l.radius);
            // On a two-sided surface the ray must leave from the side the light is on, or the
            // surface would shade itself.
            V3 from = twoSided && Dot(n, v) < 0 ? p - n * 0.15f : o;
            vis += tr.Occluded(from, target) ? 0.0f : 1.0f;
        }
        e = e + full * (vis / float(samples));
    }
    float ndm = Dot(n, s.moonDir);
    if (twoSided) ndm = std::fabs(ndm);
    if (ndm > 0) {
        float vis = 0;
        for (int i = 0; i < 2; ++i) {
            V3 j{rng.Next() - 0.5f, rng.Next() - 0.5f, rng.Next() - 0.5f};
            V3 dir = Normalize(s.moonDir + j * 0.05f);
            vis += tr.Occluded(o, o + dir * 700.0f) ? 0.0f : 1.0f;
        }
        e = e + s.moonColour * (ndm * vis * 0.5f);
    }
    // ambient occlusion against nearby geometry
    V3 t, b;
    Basis(n, t, b);
    const int aoRays = 16;
    float open = 0;
    for (int i = 0; i < aoRays; ++i) {
        // r1 is drawn from 16 equal slices, which spreads the rays evenly. The square root crowds
        // them towards the normal in proportion to the cosine, so all rays can count the same
        // below.
        float r1 = (float(i) + rng.Next()) / aoRays, r2 = rng.Next();
        float r = std::sqrt(r1), phi = 2 * 3.14159265f * r2;
        V3 d = t * (r * std::cos(phi)) + b * (r * std::sin(phi)) + n * std::sqrt(std::max(0.0f, 1 - r1));
        Hit h;
        // A miss counts as fully open; a hit within 45 units counts from 0 at contact up to 0.7 at
        // the limit.
        open += tr.Trace({o, d}, 45.0f, kShadow, h) ? SmoothStep(0.0f, 45.0f, h.t) * 0.7f : 1.0f;
    }
    Rgb3 amb = outside ? Rgb3{0.30f, 0.36f, 0.55f} : s.ambient;
    e = e + amb * (open / aoRays);
    return e;
}

uint8_t Tone(float e) {
    // The exponential lets bright light approach white gradually instead of clipping: e = 1
    // becomes 0.741, then 0.775 after the power, stored as 198.
    float c = 1.0f - std::exp(-1.35f * e);
    c = std::pow(Clamp01(c), 0.85f);
    return uint8_t(Clamp01(c) * 255.0f + 0.5f);
}

// A light blur within each chart takes the edge off the sampling noise.
std::vector<Rgb3> BlurWithinCharts(const Job& job, const std::vector<Rgb3>& in) {
    int W = job.width, H = job.height;
    auto idx = [W](int x, int y) { return size_t(y) * W + size_t(x); };
    std::vector<Rgb3> out = in;
    for (int y = 0; y < H; ++y) {
        for (int x = 0; x < W; ++x) {
            const Texel& t = job.texels[idx(x, y)];
            if (t.chart < 0) continue;
            Rgb3 sum{0, 0, 0};
            float w = 0;
            for (int dy = -1; dy <= 1; ++dy)
                for (int dx = -1; dx <= 1; ++dx) {
                    int xx = x + dx, yy = y + dy;
                    if (xx < 0 || yy < 0 || xx >= W || yy >= H) continue;
                    const Texel& o = job.texels[idx(xx, yy)];
                    // Neighbours from another chart, or turned more than about 37 degrees away,
                    // are left out so that light does not smear over hard edges. The texel itself
                    // passes, so w is not zero.
                    if (o.chart != t.chart || Dot(o.n, t.n) < 0.8f) continue;
                    float k = (dx == 0 && dy == 0) ? 2.0f : 1.0f;
                    sum = sum + in[idx(xx, yy)] * k;
                    w += k;
                }
            out[idx(x, y)] = sum * (1.0f / w);
        }
    }
    return out;
}

void Finish(Job& job) {
    int W = job.width, H = job.height;
    auto idx = [W](int x, int y) { return size_t(y) * W + size_t(x); };
    std::vector<Rgb3> out = BlurWithinCharts(job, BlurWithinCharts(job, job.light));
    // fill the padding from the nearest filled texels so filtering never reaches black
    std::vector<char> filled(size_t(W) * H);
    for (size_t i = 0; i < filled.size(); ++i) filled[i] = job.texels[i].chart >= 0;
    // Each pass widens the filled area by one texel. It reads the old arrays and writes the new
    // ones, so the scan order does not affect the result.
    for (int pass = 0; pass < 6; ++pass) {
        std::vector<char> next = filled;
        std::vector<Rgb3> grown = out;
        for (int y = 0; y < H; ++y)
            for (int x = 0; x < W; ++x) {
                if (filled[idx(x, y)]) continue;
                Rgb3 sum{0, 0, 0};
                int n = 0;
                for (int dy = -1; dy <= 1; ++dy)
                    for (int dx = -1; dx <= 1; ++dx) {
                        int xx = x + dx, yy = y + dy;
                        if (xx < 0 || yy < 0 || xx >= W || yy >= H || !filled[idx(xx, yy)]) continue;
                        sum = sum + out[idx(xx, yy)];
                        ++n;
                    }
                if (n) grown[idx(x, y)] = sum * (1.0f / float(n)), next[idx(x, y)] = 1;
            }
        filled.swap(next);
        out.swap(grown);
    }
    Image im(W, H);
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x) {
            const Rgb3& c = out[idx(x, y)];
            uint8_t* p = im.At(x, H - 1 - y);  // image rows top first; lightmap v = 0 at the bottom
            p[0] = Tone(c.r), p[1] = Tone(c.g), p[2] = Tone(c.b), p[3] = 255;
        }
    job.object->lightmap = std::move(im);
}

}  // namespace

// PackLightmap's coordinates must be in place, and each object's lightmap image must already have
// its size, since the jobs take width and height from it.
void BakeLightmaps(RoomScene& s, const Tracer& tr, unsigned threads) {
    std::vector<Job> jobs;
    for (size_t i = 0; i < s.objects.size(); ++i) {
        RoomObject& o = s.objects[i];
        if (!o.hasLightmap || o.backdrop) continue;
        Job j;
        j.object = &o;
        j.objectIndex = int(i);
        j.width = o.lightmap.width;
        j.height = o.lightmap.height;
        j.twoSided = false;
        for (const Material& m : o.materials) j.twoSided |= m.twoSided;
        jobs.push_back(std::move(j));
    }
    for (Job& j : jobs) {
        Rasterise(j);
        j.light.assign(j.texels.size(), Rgb3{0, 0, 0});
    }
    // Work in rows; every texel draws its samples from its own seed, so the result does not
    // depend on how many threads there are or which one takes a row.
    struct Row {
        int job, y;
    };
    std::vector<Row> rows;
    for (size_t j = 0; j < jobs.size(); ++j)
        for (int y = 0; y < jobs[j].height; ++y) rows.push_back({int(j), y});
    std::atomic<size_t> next{0};
    auto worker = [&]() {
        for (;;) {
            // The counter hands out each row once, and a worker writes only to its own row of
            // `light`, so no lock is needed.
            size_t r = next.fetch_add(1);
            if (r >= rows.size()) return;
            Job& j = jobs[size_t(rows[r].job)];
            int y = rows[r].y;
            for (int x = 0; x < j.width; ++x) {
                size_t k = size_t(y) * j.width + size_t(x);
                const Texel& t = j.texels[k];
                if (t.chart < 0) continue;
                Rng rng(Seed(j.objectIndex, x, y));
                j.light[k] = Irradiance(s, tr, t.p, t.n, j.twoSided, rng);
            }
        }
    };
    std::vector<std::thread> pool;
    for (unsigned i = 0; i < std::max(1u, threads); ++i) pool.emplace_back(worker);
    // All rows must be done before Finish, whose blur reads across neighbouring rows.
    for (std::thread& t : pool) t.join();
    for (Job& j : jobs) Finish(j);
}

}  // namespace content::room
