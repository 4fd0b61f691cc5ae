// Renders a view of the room with the ray tracer, shading each surface the way the saver
// draws it: texture times lightmap for the room, the GL light for the models, their glow and
// reflection layers, the frost over the panes, the additive fire and the glowing emitters.
#include <algorithm>
#include <atomic>
#include <thread>

#include "content/room/tracer.h"

namespace content::room {

namespace {

// Renders at twice the asked size and shrinks the result. RenderView turns a camera key into a
// View, then threads take rows from a shared counter and call Shade for each sample, which returns
// a colour and fills in a depth. Once all threads have joined, the glows are added over the
// samples and tested against those depths, so that pass cannot run earlier. Last, each block of 2
// × 2 samples becomes one pixel.
struct View {
    V3 eye, right, up, fwd;
    float tanY, tanX;
};

Rgb3 RgbOf(const std::array<float, 4>& s) { return {s[0], s[1], s[2]}; }

// A point and a size about it as a W x H picture of the view shows them: the centre and the
// size in pixels, and the depth. False for a point behind or at the near limit.
struct OnScreen {
    float cx, cy, size, z;
};
bool Project(const View& view, V3 p, float size, int W, int H, OnScreen& out) {
    V3 pc = p - view.eye;
    float z = Dot(pc, view.fwd);
    if (z < 2) return false;
    float sx = Dot(pc, view.right) / (z * view.tanX), sy = Dot(pc, view.up) / (z * view.tanY);
    out = {(sx + 1) * 0.5f * float(W), (1 - sy) * 0.5f * float(H), size / (z * view.tanY) * 0.5f * float(H), z};
    return true;
}

// A light adds its flat 0.32 share even to a surface turned away; the coloured terms need ndl
// above 0. A white light of intensity 1 met head on gives 0.32 + 0.8 + 0.21 = 1.33 before
// attenuation and copies, so the sum is cut to 1 at the end.
Rgb3 ModelLight(const RoomScene& s, const RtMaterial& m, V3 p, V3 n) {
    Rgb3 sum{0.04f, 0.04f, 0.04f};
    for (const Light& l : s.lights) {
        V3 v = l.position - p;
        float d = Length(v);
        float ndl = Dot(n, v) / std::max(d, 1e-3f);
        float att = 1.0f / (1.0f + l.attenuation * 2e-6f * d);
        Rgb3 c{l.colour.x * l.intensity, l.colour.y * l.intensity, l.colour.z * l.intensity};
        Rgb3 one = Rgb3{0.32f, 0.32f, 0.32f} * l.intensity;
        if (ndl > 0) one = one + c * (0.8f * ndl) + c * 0.21f;
        sum = sum + one * (att * float(m.lightCopies));
    }
    return {std::min(sum.r, 1.0f), std::min(sum.g, 1.0f), std::min(sum.b, 1.0f)};
}

Rgb3 Shade(const RoomScene& s, const Tracer& tr, const View& view, V3 dir, float& depth) {
    Ray ray{view.eye, dir};
    Hit h;
    Rgb3 c{0, 0, 0};
    // Where no surface is hit the depth stays huge, so a glow there is not hidden.
    depth = 1e30f;
    if (tr.Trace(ray, 6000, kSolid, h)) {
        const RtTriangle& t = tr.tris[size_t(h.tri)];
        const RtMaterial& m = tr.materials[size_t(t.material)];
        float b0 = 1 - h.b1 - h.b2;
        float u = b0 * t.uv[0] + h.b1 * t.uv[2] + h.b2 * t.uv[4], v = b0 * t.uv[1] + h.b1 * t.uv[3] + h.b2 * t.uv[5];
        float lu = b0 * t.lm[0] + h.b1 * t.lm[2] + h.b2 * t.lm[4], lv = b0 * t.lm[1] + h.b1 * t.lm[3] + h.b2 * t.lm[5];
        V3 n = Normalize(t.n[0] * b0 + t.n[1] * h.b1 + t.n[2] * h.b2);
        V3 p = ray.o + dir * h.t;
        // Depth is measured along the view direction, not along the ray, because the glow pass
        // compares it with a z measured the same way.
        depth = Dot(p - view.eye, view.fwd);
        Rgb3 tex = m.texture ? RgbOf(Sample(*m.texture, u, v)) : Rgb3{1, 1, 1};
        if (m.backdrop) {
            c = RgbOf(Sample(*m.lightmap, lu, lv, false));
        } else if (m.modelLit) {
            c = tex * ModelLight(s, m, p, n);
            if (m.env) {
                // The normal's share along the camera's right and up, -1 to 1, becomes a
                // coordinate from 0 to 1; a normal facing straight back at the camera reads the
                // middle of the image.
                float eu = 0.5f + 0.5f * Dot(n, view.right), ev = 0.5f + 0.5f * Dot(n, view.up);
                Rgb3 e = RgbOf(Sample(*m.env, eu, ev, false));
                // The layer is multiplied by itself before it is added, so dim parts nearly
                // vanish: 0.5 adds 0.25 and 0.1 adds only 0.01.
                c = c + e * e;
            }
            if (m.illum) {
                Rgb3 g = RgbOf(Sample(*m.illum, u, v));
                c = c + g * g;
            }
        } else if (m.lightmap && m.lightmap->width > 0) {
            // Wrapping is off so that a sample at the border does not pull in light from the
            // opposite edge of the lightmap.
            c = tex * RgbOf(Sample(*m.lightmap, lu, lv, false));
        } else {
            c = tex;
        }
    }
    // frost on the panes, drawn over everything behind them
    Hit g;
    // The search ends at the surface found above, so a pane behind it adds no frost.
    if (tr.Trace(ray, h.t, kGlassOnly, g)) {
        const RtTriangle& t = tr.tris[size_t(g.tri)];
        const RtMaterial& m = tr.materials[size_t(t.material)];
        float b0 = 1 - g.b1 - g.b2;
        float u = b0 * t.uv[0] + g.b1 * t.uv[2] + g.b2 * t.uv[4], v = b0 * t.uv[1] + g.b1 * t.uv[3] + g.b2 * t.uv[5];
        if (m.texture) {
            auto f = Sample(*m.texture, u, v);
            c = c * (1 - f[3]) + RgbOf(f) * f[3];
        }
    }
    // additive flame sheets in front of the surface
    float from = 0;
    // Each pass starts just beyond the sheet last hit and adds its light, up to eight sheets. The
    // order of adding does not change the sum.
    for (int i = 0; i < 8; ++i) {
        Hit a;
        Ray r2{ray.o + dir * from, dir};
        if (!tr.Trace(r2, h.t - from, kAdditiveOnly, a)) break;
        const RtTriangle& t = tr.tris[size_t(a.tri)];
        const RtMaterial& m = tr.materials[size_t(t.material)];
        float b0 = 1 - a.b1 - a.b2;
        float u = b0 * t.uv[0] + a.b1 * t.uv[2] + a.b2 * t.uv[4], v = b0 * t.uv[1] + a.b1 * t.uv[3] + a.b2 * t.uv[5];
        if (m.texture) {
            auto f = Sample(*m.texture, u, v);
            c = c + RgbOf(f) * f[3];
        }
        // a.t counts from the moved origin, so it is added up: hits at 100 and then 5 leave from
        // at 105.02. The extra 0.01 keeps the next ray from meeting the same sheet again.
        from += a.t + 0.01f;
    }
    return c;
}

// A camera-facing square of additive sprite, as the saver's billboard particles are drawn: at
// the depth of its centre, behind whatever lies nearer there.
struct SpriteQuad {
    V3 p;
    float halfSize, alpha;
    const Image* sprite;
};

// What the saver's particle system shows of every billboard emitter the models carry (the
// bulbs' halos, the candles' glows), once it has settled: an emitter spawned on every tick
// has one particle of each age, a tick (1.5 time units) apart, each drawn as it was written at
// the start of its tick. The random parts take their mean; the camera pull is the saver's.
std::vector<SpriteQuad> ModelSprites(const RoomScene& s, const TextureStore& store, V3 eye) {
    std::vector<SpriteQuad> out;
    constexpr float kTick = 1.5f;
    // rand() % m for m the range truncated: 0 … |m| − 1
    auto mean = [](float range) { return std::fabs(range) >= 1 ? (std::fabs(std::trunc(range)) - 1) * 0.5f : 0.0f; };
    for (const Instance& in : s.instances) {
        if (in.kind != 3) continue;
        const Model* m = FindModel(s, ModelNameOf(in));
        if (!m) continue;
        const Frame f = InstanceFrame(in);
        for (const Attachment& a : m->attachments) {
            const std::string name = a.name.substr(a.name.find(' ') + 1);
            if (name == "locosteam") continue;  // the train's steam moves with the train
            const ParticleDefinition* def = nullptr;
            for (const ParticleDefinition& d : s.particles)
                if (d.name == name) def = &d;
            if (!def) continue;
            for (const ParticleEmitter& e : def->emitters) {
                if (e.kind != 0) continue;
                const Image* sprite = store.Find("Sprites/" + e.sprite);
                if (!sprite) continue;
                V3 p = f.Point(a.offset);
                if (e.cameraPull != 0) p = p + Normalize(eye - p) * e.cameraPull;
                const V3 velocity = V3{e.motionBase[0] + mean(e.motionRange[0]), e.motionBase[1] + mean(e.motionRange[1]),
                                       e.motionBase[2] + mean(e.motionRange[2])} * 0.01f;
                float size = e.sizeBase[0] + mean(e.sizeRange[0]) * 0.01f;
                float alpha = (e.alphaStart + mean(e.alphaRange)) * 0.01f;
                const float peak = e.alphaPeak * 0.01f, rate = e.alphaRate * 0.01f;
                int direction = 1;
                for (int age = 0; age < 1000 && alpha > 0 && size > 0; ++age) {
                    out.push_back({p, size, alpha, sprite});
                    p = p + velocity * kTick;
                    size -= e.shrinkRate[0] * kTick;
                    if (alpha >= peak) direction = -1;
                    alpha += kTick * float(direction) * rate;
                }
            }
        }
    }
    return out;
}

}  // namespace

Image RenderView(const RoomScene& s, const Tracer& tr, const TextureStore& store, const CameraKey& key, int width, int height,
                 unsigned threads) {
    // The camera undoes the stored conjugate, looks along −z and keeps +y up; its vertical
    // field of view is the key's value × 28.648735 degrees at an aspect of 1.33.
    Quat q = Conj(key.rotation);
    View view;
    view.eye = key.position;
    view.fwd = Rotate(q, {0, 0, -1});
    view.up = Rotate(q, {0, 1, 0});
    view.right = Cross(view.fwd, view.up);
    float fovy = key.fov * 28.648735f * 3.14159265f / 180.0f;
    view.tanY = std::tan(fovy / 2);
    view.tanX = view.tanY * 1.33f;
    const int ss = 2, W = width * ss, H = height * ss;
    std::vector<Rgb3> px(size_t(W) * H);
    std::vector<float> depth(size_t(W) * H);
    std::atomic<int> next{0};
    auto worker = [&]() {
        for (;;) {
            int y = next.fetch_add(1);
            if (y >= H) return;
            for (int x = 0; x < W; ++x) {
                float sx = ((float(x) + 0.5f) / float(W) * 2 - 1) * view.tanX;
                float sy = (1 - (float(y) + 0.5f) / float(H) * 2) * view.tanY;
                V3 d = Normalize(view.fwd + view.right * sx + view.up * sy);
                px[size_t(y) * W + size_t(x)] = Shade(s, tr, view, d, depth[size_t(y) * W + size_t(x)]);
            }
        }
    };
    std::vector<std::thread> pool;
    for (unsigned i = 0; i < std::max(1u, threads); ++i) pool.emplace_back(worker);
    for (std::thread& t : pool) t.join();

    // Glowing points (bulbs, flames, snow) as soft additive splats, hidden behind surfaces.
    std::vector<GlowLight> glows = s.glows;
    for (const Instance& in : s.instances) {
        if (in.name != "emit snowfall") continue;
        for (int i = 0; i < 260; ++i) {
            V3 o{(Hash(i, 0, int(in.position.x)) - 0.5f) * 80, (Hash(i, 1, int(in.position.y)) - 0.5f) * 140,
                 -Hash(i, 2, 3) * 150 + 15};
            glows.push_back({in.position + Rotate(in.rotation, o), Rgb3{0.75f, 0.8f, 0.9f}, 0.5f});
        }
    }
    for (const GlowLight& g : glows) {
        OnScreen o;
        if (!Project(view, g.p, g.radius, W, H, o)) continue;
        const float cx = o.cx, cy = o.cy, rs = o.size, z = o.z;
        int reach = int(std::ceil(rs * 2.5f));
        for (int y = std::max(0, int(cy) - reach); y <= std::min(H - 1, int(cy) + reach); ++y)
            for (int x = std::max(0, int(cx) - reach); x <= std::min(W - 1, int(cx) + reach); ++x) {
                size_t k = size_t(y) * W + size_t(x);
                if (depth[k] < z - g.radius * 1.5f) continue;
                float d = std::hypot(float(x) - cx, float(y) - cy) / std::max(rs, 0.5f);
                float w = std::exp(-d * d * 1.6f) * 0.9f;
                px[k] = px[k] + g.colour * w;
            }
    }
    for (const SpriteQuad& q : ModelSprites(s, store, view.eye)) {
        OnScreen o;
        if (!Project(view, q.p, q.halfSize, W, H, o)) continue;
        const float cx = o.cx, cy = o.cy, rs = o.size, z = o.z;
        int reach = int(std::ceil(rs));
        for (int y = std::max(0, int(cy) - reach); y <= std::min(H - 1, int(cy) + reach); ++y)
            for (int x = std::max(0, int(cx) - reach); x <= std::min(W - 1, int(cx) + reach); ++x) {
                size_t k = size_t(y) * W + size_t(x);
                if (depth[k] < z) continue;
                float u = 0.5f + (float(x) + 0.5f - cx) / (2 * rs), v = 0.5f - (float(y) + 0.5f - cy) / (2 * rs);
                if (u < 0 || u > 1 || v < 0 || v > 1) continue;
                auto t = Sample(*q.sprite, u, v, false);
                px[k] = px[k] + RgbOf(t) * (t[3] * std::min(q.alpha, 1.0f));
            }
    }
    Image out(width, height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            Rgb3 sum{0, 0, 0};
            for (int j = 0; j < ss; ++j)
                for (int i = 0; i < ss; ++i) {
                    const Rgb3& c = px[size_t(y * ss + j) * W + size_t(x * ss + i)];
                    sum = sum + Rgb3{std::min(c.r, 1.0f), std::min(c.g, 1.0f), std::min(c.b, 1.0f)};
                }
            SetPixel(out, x, y, sum * (1.0f / float(ss * ss)));
        }
    return out;
}

}  // namespace content::room
