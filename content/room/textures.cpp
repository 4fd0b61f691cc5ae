// The room's painted textures and sprites: wood, brick, fabrics, paper, frost, flames.
// Every picture is a function of its texture coordinates (v = 0 at the bottom, as the saver
// uploads the rows), built from hashed noise so the output never changes between runs.
#include <algorithm>
#include <functional>

#include "content/room/room.h"

namespace content::room {

namespace {

constexpr float kPi = 3.14159265f;

// What a painter returns for one point. The alpha defaults to 1, so a painter that gives just a
// colour paints an opaque picture, and cut-outs and glows have to set it themselves.
struct Texel {
    Rgb3 c;
    float a = 1;
};

// Cut-out texels keep the colour of what surrounds them, so the mipmaps the saver builds do
// not darken the edges of the foliage.
const Rgb3 kFoliage{0.09f, 0.22f, 0.11f};

// Calls the painter once for each texel. The calls finish before it returns, so a lambda passed
// here may capture its caller's locals by reference, as PaintPanorama does.
Image Make(int w, int h, const std::function<Texel(float, float)>& f) {
    Image im(w, h);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            // Samples at texel centres, with row 0 at the top of the picture. At h = 256 row 0
            // gets v = 0.998 and row 255 gets v = 0.002, so u and v stay strictly between 0 and 1.
            float u = (float(x) + 0.5f) / float(w), v = 1.0f - (float(y) + 0.5f) / float(h);
            Texel t = f(u, v);
            SetPixel(im, x, y, t.c, t.a);
        }
    }
    return im;
}

// Uses floor rather than a cast, so negative input wraps upwards too: -0.25 gives 0.75. The carpet
// border depends on this, as it passes coordinates below zero.
float Fract(float x) { return x - std::floor(x); }

// Wood grain along u: rings warped by noise; `period` tiles the noise.
Rgb3 Grain(float u, float v, Rgb3 dark, Rgb3 light, int period, int seed, float rings = 14) {
    float warp = TileFbm(u * period, v * 2, period, 4, seed) * 2.5f;
    // With a whole number of rings, v = 0 and v = 1 differ by a whole number here, so Fract gives
    // the same ring position on both sides of the seam when the warp is equal. Keep `rings` whole.
    float g = Fract(v * rings + warp);
    // Rises to 1 at the middle of a ring and falls back to 0 at its end, so neighbouring rings
    // meet without a hard line: g = 0.25 gives 0.5, g = 0.5 gives 1, g = 0.75 gives 0.5.
    float t = SmoothStep(0.0f, 0.5f, g) * (1 - SmoothStep(0.5f, 1.0f, g));
    float fine = TileNoise(u * period * 8, v * 60, period * 8, seed + 9);
    // The three weights add up to 1: with t and fine both at 1 the result is `light`, and with
    // both at 0 it is still 35 percent of the way from `dark`.
    return MixRgb(dark, light, 0.35f + 0.45f * t + 0.2f * fine);
}

Rgb3 Boards(float u, float v) {
    // ten boards across v; staggered joints along u
    float bv = v * 10;
    int row = int(std::floor(bv));
    float fv = bv - float(row);
    float offset = Hash(row, 0, 41);
    float bu = Fract(u * 2 + offset);
    int piece = int(std::floor(u * 2 + offset));
    float tone = 0.82f + 0.3f * Hash(row, piece, 43);
    // Both the shift of 0.37 per row and the row in the seed keep neighbouring boards from showing
    // the same grain. v is scaled to board units, so the 3 rings fall within one board's width.
    Rgb3 base = Grain(u * 2 + offset, v * 10 + 0.37f * float(row), Hex(0x5a3418), Hex(0x9a6a3a), 2, 44 + row, 3) * tone;
    float seam = std::min(SmoothStep(0.0f, 0.04f, fv), SmoothStep(1.0f, 0.96f, fv));
    // The two widths differ because the units do: 0.04 of a board is 0.004 of v, while 0.006 of a
    // half repeat is 0.003 of u. On 512 texels both gaps are therefore about two texels wide or
    // less.
    float joint = std::min(SmoothStep(0.0f, 0.006f, bu), SmoothStep(1.0f, 0.994f, bu));
    // Taking the smaller of the two, not their product, keeps the crossing of a seam and a joint
    // from going darker than either; the floor of 0.35 keeps the gaps from turning black.
    return base * (0.35f + 0.65f * std::min(seam, joint));
}

Rgb3 Bricks(float u, float v, Rgb3 mortar, Rgb3 lo, Rgb3 hi, int seed, float soot) {
    // 5 bricks across, 10 courses up per repeat
    float bv = v * 10;
    int row = int(std::floor(bv));
    float fv = bv - float(row);
    // Odd courses shift by half a brick. The number of courses per repeat is even, so the
    // alternation carries on when the picture is stacked; an odd number would put two like courses
    // together.
    float bu = u * 5 + (row % 2 ? 0.5f : 0.0f);
    int col = int(std::floor(bu));
    float fu = bu - float(col);
    // Distance to the nearest brick edge. A brick is twice as long as it is high, so the sideways
    // distance is scaled to give similar joints: 0.05 is 0.005 of v upright and 0.05 / 2.2 / 5 =
    // 0.0045 of u sideways.
    float edge = std::min(std::min(fu, 1 - fu) * 2.2f, std::min(fv, 1 - fv));
    // 0 is mortar and 1 is brick. The noise moves the border a little in or out, which makes the
    // joints ragged instead of ruled.
    float m = SmoothStep(0.05f, 0.11f, edge + 0.03f * (TileNoise(u * 80, v * 80, 80, seed) - 0.5f));
    Rgb3 brick = MixRgb(lo, hi, Hash(col + 17 * row, row, seed));
    brick = brick * (0.8f + 0.35f * TileFbm(u * 16, v * 16, 16, 3, seed + 1));
    // Soot acts on the brick before the mix, in broad patches from low-frequency noise; the mortar
    // keeps its own tone. A value of 0 switches it off.
    brick = brick * (1 - soot * TileFbm(u * 4, v * 4, 4, 2, seed + 2));
    Rgb3 mo = mortar * (0.8f + 0.3f * TileNoise(u * 64, v * 64, 64, seed + 3));
    return MixRgb(mo, brick, m);
}

Rgb3 Cloth(float u, float v, Rgb3 c, int period, int seed, float grain = 0.18f) {
    float n = TileFbm(u * period, v * period, period, 4, seed);
    // Tied to picture size. With period 8 on 256 texels, or 4 on 128, the sine's argument is (x +
    // 0.5) * pi, so it flips between 1 and -1 from texel to texel and the weave is a fine checker.
    // Halve the size alone and the samples land on the sine's zeros, so the weave disappears.
    float weave = 0.5f + 0.5f * std::sin(u * period * 32 * kPi) * std::sin(v * period * 32 * kPi);
    return c * (1 - grain + grain * 1.4f * n + 0.06f * weave);
}

// A simple painted landscape for the picture frames.
Rgb3 Landscape(float u, float v, Rgb3 skyTop, Rgb3 skyLow, Rgb3 hill, Rgb3 snow, int seed, bool cottage) {
    Rgb3 c = MixRgb(skyLow, skyTop, SmoothStep(0.3f, 1.0f, v));
    float h1 = 0.42f + 0.12f * Fbm(u * 3, 0.5f, 3, seed);
    float h2 = 0.30f + 0.10f * Fbm(u * 5 + 7, 1.5f, 3, seed + 1);
    // Painted from back to front: sky, far hills up to h1, near snow up to h2, firs, cottage. Each
    // step overwrites the colour before it, so the order decides what hides what.
    if (v < h1) c = MixRgb(hill, snow, 0.6f + 0.3f * Fbm(u * 20, v * 20, 2, seed + 2));
    if (v < h2) c = MixRgb(snow, Hex(0xffffff), 0.2f * Fbm(u * 30, v * 30, 2, seed + 3));
    // fir silhouettes
    for (int i = 0; i < 9; ++i) {
        float x = Hash(i, 0, seed) * 1.0f, base = 0.25f + 0.18f * Hash(i, 1, seed), hgt = 0.12f + 0.1f * Hash(i, 2, seed);
        float dx = std::fabs(u - x), dy = v - base;
        // A triangle whose half-width shrinks from 0.035 at the foot to 0 at the top. The Fract
        // term adds faint snow bands, one for each 0.025 of height.
        if (dy > 0 && dy < hgt && dx < 0.035f * (1 - dy / hgt)) c = MixRgb(Hex(0x1d2a22), snow, 0.15f * Fract(dy * 40));
    }
    if (cottage) {
        float cx = 0.62f, cy = 0.26f;
        if (u > cx - 0.09f && u < cx + 0.09f && v > cy && v < cy + 0.11f) c = Hex(0x6b4a36);
        // The gable peaks at 0.26 + 0.11 + 0.08 = 0.45 above the middle and comes down to 0.37,
        // the top of the wall, at 0.12 to either side. That is wider than the wall's 0.09, which
        // gives the eaves.
        float roof = cy + 0.11f + 0.08f * (1 - std::fabs(u - cx) / 0.12f);
        if (std::fabs(u - cx) < 0.12f && v > cy + 0.11f && v < roof) c = Hex(0xf0f2f8);
        for (float wx : {cx - 0.05f, cx + 0.04f})
            if (std::fabs(u - wx) < 0.018f && v > cy + 0.035f && v < cy + 0.075f) c = Hex(0xffc860);
    }
    // varnish and canvas
    return c * (0.88f + 0.12f * Fbm(u * 60, v * 60, 2, seed + 5));
}

Texel GlowTexel(float d, Rgb3 c, float power = 2.0f) {
    // d is the distance from the heart, where 1 or more means fully transparent. The clamp has to
    // come before pow, because a negative base with a fractional power such as 1.6 gives NaN.
    float a = std::pow(Clamp01(1 - d), power);
    return {c, a};
}

// The palette of "tex_toys.tga" and its glowing twin.
Rgb3 PaletteColour(int cell) {
    static const uint32_t colours[32] = {
        0xb3141c, 0x6a0c10, 0x1f7a32, 0x0f3e1c, 0x1f3f9c, 0xd9a530, 0xc8ccd4, 0x141414,
        0xf2f2f0, 0x6b4226, 0xe8d9b5, 0xb88a3c, 0xb58352, 0xe87aa8, 0x6a2a8a, 0xe87a1c,
        0xff4a3a, 0x50ff6a, 0xffe060, 0xffb040, 0xffd9a0, 0xffe070, 0xff6a1a, 0xfff0c8,
        0x70747c, 0x3a2414, 0xffffff, 0x1a2450, 0x1f7a7a, 0xf4ecd8, 0xa01820, 0x2a5a2a};
    // The mask wraps any index into the 32 entries, so a wrong cell shows a wrong colour instead
    // of reading past the table.
    return Hex(colours[cell & 31]);
}

Texel Palette(float u, float v, bool glowOnly) {
    // Eight by eight cells, counted from the bottom left. For example u = 0.3, v = 0.2 gives cx =
    // 2, cy = 1 and so cell 10. The table fills the lower four rows; the upper four fall back to
    // kBlack.
    int cx = std::clamp(int(u * 8), 0, 7), cy = std::clamp(int(v * 8), 0, 7);
    int cell = cy * 8 + cx;
    if (cell >= 32) cell = kBlack;
    float fu = u * 8 - float(cx), fv = v * 8 - float(cy);
    // The glowing twin uses the same cell layout, so one set of texture coordinates serves both
    // pictures. Cells outside the glow range are pure black, and the candy stripes and noise below
    // are skipped.
    if (glowOnly) return {cell >= kGlowRed && cell <= kGlowWarm ? PaletteColour(cell) : Rgb3{0, 0, 0}};
    Rgb3 c = PaletteColour(cell);
    // fu + fv runs from 0 to 2 across the cell, so the factor 3 gives six pairs of slanting
    // stripes. They replace the table's colour for this cell.
    if (cell == kCandy) c = Fract((fu + fv) * 3) < 0.5f ? Hex(0xffffff) : Hex(0xd01020);
    float n = Fbm(u * 64, v * 64, 3, cell);
    return {c * (0.9f + 0.18f * n)};
}

// In this function and the two other painters below, a picture whose painter sets alpha is stored
// with 32, and one that leaves it at 1 with 24. Change the number along with the painter.
void PaintRoomSurfaces(TextureStore& t) {
    t.Put("Textures/tex_wallpaper.tga", Make(256, 256, [](float u, float v) {
        Rgb3 base = Hex(0x6e1a1c);
        float stripe = Fract(u * 4) < 0.1f ? 0.82f : 1.0f;
        // a damask-like motif twice per repeat, offset on alternate rows
        float mu = Fract(u * 2), mv = Fract(v * 2);
        if (int(v * 2) % 2) mu = Fract(mu + 0.5f);
        float x = (mu - 0.5f) * 2, y = (mv - 0.5f) * 2;
        float r = std::sqrt(x * x + y * y), a = std::atan2(y, x);
        // The motif's outline as a radius by angle: 0.55 + 0.18 + 0.08 = 0.81 along the axes and
        // 0.55 - 0.18 + 0.08 = 0.45 on the diagonals, which makes four main petals.
        float petals = 0.55f + 0.18f * std::cos(a * 4) + 0.08f * std::cos(a * 8);
        // Filled inside the outline, with the heart dimmed: below r = 0.12 the second factor is 1
        // - 0.6 = 0.4.
        float motif = SmoothStep(petals, petals - 0.06f, r) * (1 - SmoothStep(0.18f, 0.12f, r) * 0.6f);
        float diamond = std::fabs(x) + std::fabs(y);
        motif = std::max(motif, SmoothStep(0.08f, 0.0f, std::fabs(diamond - 0.95f)) * 0.8f);
        Rgb3 c = MixRgb(base * stripe, Hex(0xb08040), motif * 0.32f);
        return Texel{c * (0.9f + 0.15f * TileFbm(u * 32, v * 32, 32, 3, 5))};
    }), 24);
    t.Put("Textures/tex_panelling.tga", Make(256, 256, [](float u, float v) {
        // panels up to the dado rail (46 of the 60 units of one repeat)
        float pu = Fract(u * 2), pv = v / 0.77f;
        Rgb3 paint = Hex(0xd9ceb0) * (0.92f + 0.1f * TileFbm(u * 16, v * 16, 16, 3, 8));
        if (pv > 1) return Texel{paint};
        // Signed distance to the panel's edge: positive inside, negative outside, 0 on the line.
        // The two thin bands on either side of 0 below become the moulding.
        float inset = std::min(std::min(pu - 0.12f, 0.88f - pu), std::min(pv - 0.2f, 0.85f - pv));
        float shade = 1.0f;
        if (inset > -0.02f && inset < 0.0f) shade = (pu < 0.5f || pv > 0.5f) ? 0.72f : 1.08f;
        if (inset >= 0.0f && inset < 0.015f) shade = 0.85f;
        return Texel{paint * shade};
    }), 24);
    t.Put("Textures/tex_floorboards.tga", Make(512, 512, [](float u, float v) { return Texel{Boards(u, v)}; }), 24);
    t.Put("Textures/tex_ceiling.tga", Make(128, 128, [](float u, float v) {
        return Texel{Hex(0xe6ddcc) * (0.9f + 0.12f * TileFbm(u * 8, v * 8, 8, 4, 12))};
    }), 24);
    t.Put("Textures/tex_beam.tga", Make(256, 256, [](float u, float v) {
        // u and v are swapped here, so the grain runs along v, the length of the beam; the door
        // does the same.
        Rgb3 g = Grain(v, u, Hex(0x2e1a0e), Hex(0x5c3a20), 2, 13, 9);
        float adze = 0.9f + 0.15f * TileFbm(u * 8, v * 3, 8, 3, 14);
        return Texel{g * adze};
    }), 24);
    t.Put("Textures/tex_paint.tga", Make(64, 64, [](float u, float v) {
        return Texel{Hex(0xeee8dc) * (0.94f + 0.06f * TileFbm(u * 4, v * 4, 4, 3, 15))};
    }), 24);
    t.Put("Textures/tex_brick.tga", Make(512, 512, [](float u, float v) {
        return Texel{Bricks(u, v, Hex(0x9d9384), Hex(0x6e2a1a), Hex(0xa3543a), 21, 0.25f)};
    }), 24);
    t.Put("Textures/tex_soot.tga", Make(128, 128, [](float u, float v) {
        return Texel{Bricks(u, v, Hex(0x2a2522), Hex(0x140f0c), Hex(0x2e1c14), 22, 0.4f)};
    }), 24);
    t.Put("Textures/tex_stone.tga", Make(256, 256, [](float u, float v) {
        float su = Fract(u * 2), sv = Fract(v * 2);
        float edge = std::min(std::min(su, 1 - su), std::min(sv, 1 - sv));
        Rgb3 c = Hex(0x6c6a66) * (0.8f + 0.35f * TileFbm(u * 12, v * 12, 12, 4, 23));
        // The hash takes the slab's column and row, so each of the four slabs has one tone of its
        // own.
        c = c * (0.9f + 0.2f * Hash(int(u * 2), int(v * 2), 24));
        return Texel{c * (edge < 0.01f ? 0.5f : 1.0f)};
    }), 24);
    t.Put("Textures/tex_mantel.tga", Make(256, 256, [](float u, float v) {
        return Texel{Grain(u, v, Hex(0x3a1e10), Hex(0x6e3f22), 2, 25, 10)};
    }), 24);
    t.Put("Textures/tex_wood.tga", Make(256, 256, [](float u, float v) {
        return Texel{Grain(u, v, Hex(0x5a3219), Hex(0x8e5a32), 2, 26, 12)};
    }), 24);
    t.Put("Textures/tex_drawerfront.tga", Make(128, 128, [](float u, float v) {
        Rgb3 g = Grain(u, v, Hex(0x5a3219), Hex(0x8e5a32), 2, 27, 8);
        float inset = std::min(std::min(u - 0.06f, 0.94f - u), std::min(v - 0.12f, 0.88f - v));
        float shade = inset < 0 ? 0.9f : (inset < 0.03f ? (u < 0.5f ? 0.7f : 1.1f) : 1.0f);
        return Texel{g * shade};
    }), 24);
    t.Put("Textures/tex_door.tga", Make(128, 256, [](float u, float v) {
        Rgb3 g = Grain(v, u, Hex(0x4a2814), Hex(0x7e4c28), 2, 28, 6);
        float shade = 1.0f;
        // four raised panels
        for (float cu : {0.28f, 0.72f})
            for (float cv : {0.27f, 0.72f}) {
                float hu = 0.16f, hv = cv < 0.5f ? 0.17f : 0.2f;
                // Positive inside a panel. The panels do not overlap (0.28 + 0.16 = 0.44 against
                // 0.72 - 0.16 = 0.56 across, 0.44 against 0.52 upwards), so at most one of them
                // sets the shade of a texel. Keep that gap when moving or resizing them.
                float d = std::min(hu - std::fabs(u - cu), hv - std::fabs(v - cv));
                if (d > 0 && d < 0.025f) shade = (u < cu || v > cv) ? 1.15f : 0.7f;
                if (d >= 0.025f) shade = 0.95f;
            }
        return Texel{g * shade};
    }), 24);
    t.Put("Textures/tex_brass.tga", Make(64, 64, [](float u, float v) {
        // Noise stretched eight times longer along u than along v, which reads as brushed streaks.
        return Texel{Hex(0xb08a40) * (0.8f + 0.4f * TileFbm(u * 2, v * 16, 2, 3, 30))};
    }), 24);
    t.Put("Textures/tex_gilt.tga", Make(64, 64, [](float u, float v) {
        float ridge = 0.75f + 0.25f * std::sin(v * kPi * 6);
        return Texel{Hex(0xc89a3c) * (ridge * (0.85f + 0.3f * TileFbm(u * 8, v * 8, 8, 3, 31)))};
    }), 24);
    t.Put("Textures/tex_snow.tga", Make(128, 128, [](float u, float v) {
        return Texel{Hex(0xe8eef8) * (0.88f + 0.14f * TileFbm(u * 8, v * 8, 8, 4, 32))};
    }), 24);
    t.Put("Textures/tex_wicker.tga", Make(128, 128, [](float u, float v) {
        float w = std::sin(u * 16 * kPi) * std::sin(v * 16 * kPi);
        float s = Fract(u * 8 + (Fract(v * 8) < 0.5f ? 0.0f : 0.5f));
        return Texel{Hex(0xa07a48) * (0.7f + 0.25f * std::fabs(w) + 0.1f * s)};
    }), 24);
    t.Put("Textures/tex_logs.tga", Make(256, 128, [](float u, float v) {
        // Two pictures in one: bark on the left half, the sawn end on the right. At 256 by 128
        // each half is square, so the end's rings come out round.
        if (u < 0.5f) {
            float crack = TileFbm(u * 16, v * 2, 16, 4, 33);
            Rgb3 bark = MixRgb(Hex(0x24160c), Hex(0x5e4630), SmoothStep(0.35f, 0.7f, crack));
            return Texel{bark};
        }
        float x = (u - 0.75f) * 4, y = (v - 0.5f) * 2;
        float r = std::sqrt(x * x + y * y);
        float ring = 0.5f + 0.5f * std::sin(r * 40 + 3 * Fbm(x * 3, y * 3, 2, 34));
        Rgb3 end = MixRgb(Hex(0x9a7448), Hex(0xc9a272), ring);
        return Texel{r > 0.92f ? Hex(0x2a1a0e) : end};
    }), 24);
    t.Put("Textures/tex_velvet.tga", Make(256, 256, [](float u, float v) {
        return Texel{Cloth(u, v, Hex(0x1d4a32), 8, 35, 0.3f)};
    }), 24);
    t.Put("Textures/tex_tartan.tga", Make(128, 128, [](float u, float v) {
        // Maps a position to a colour index. One repeat holds a broad band of 0, a thin 1, a
        // medium 2, a hairline 3 and then 0 again, which joins the next repeat's first band.
        auto band = [](float x) {
            float f = Fract(x * 4);
            return f < 0.3f ? 0 : (f < 0.38f ? 1 : (f < 0.62f ? 2 : (f < 0.66f ? 3 : 0)));
        };
        const Rgb3 cols[4] = {Hex(0xa0141c), Hex(0x1c3a20), Hex(0x1a2a4c), Hex(0xe0c050)};
        Rgb3 a = cols[band(u)], b = cols[band(v)];
        // Lengthwise and crosswise colours take turns in dominating, in a checker two texels wide,
        // so crossing bands look woven. Where both are the same colour the mix changes nothing.
        Rgb3 c = MixRgb(a, b, (int(u * 64) + int(v * 64)) % 2 ? 0.35f : 0.65f);
        return Texel{Cloth(u, v, c, 4, 36, 0.12f)};
    }), 24);
    t.Put("Textures/tex_carpet.tga", Make(512, 512, [](float u, float v) {
        float x = (u - 0.5f) * 2, y = (v - 0.5f) * 2;
        float edge = std::min(1 - std::fabs(x), 1 - std::fabs(y));
        Rgb3 red = Hex(0x7a1418), navy = Hex(0x1a2448), cream = Hex(0xd8c49a), gold = Hex(0xb88a3a);
        Rgb3 c = red;
        // The border is layered from the widest band to the narrowest, each test overwriting the
        // last: edge is 0 at the rim and grows inwards. The medallion's diamonds below work the
        // same way, so reordering the lines would bury the inner ones.
        if (edge < 0.16f) c = navy;
        if (edge < 0.13f && edge > 0.11f) c = cream;
        if (edge < 0.07f && edge > 0.05f) c = gold;
        if (edge < 0.02f) c = cream;
        // border ornament
        if (edge < 0.11f && edge > 0.07f) {
            // Picks the coordinate that runs along the nearest side, y on the left and right and x
            // at top and bottom, so the ornament follows the border all round.
            float t = std::fabs(x) > std::fabs(y) ? y : x;
            if (Fract(t * 12) < 0.5f && Fract(edge * 25) < 0.6f) c = MixRgb(navy, red, 0.7f);
        }
        // medallion and corner pieces
        float d = std::fabs(x) * 0.8f + std::fabs(y) * 1.1f;
        if (d < 0.55f) c = navy;
        if (d < 0.5f) c = MixRgb(red, gold, 0.25f);
        if (d < 0.32f) c = cream;
        if (d < 0.26f) c = red;
        if (d < 0.1f) c = navy;
        float ring = std::sqrt(x * x + y * y * 1.6f);
        if (std::fabs(ring - 0.72f) < 0.015f) c = gold;
        // Painted after the gold ring, so these lie on top of it. They reach out to 0.66 + 0.12 =
        // 0.78, where edge is 0.22, and stay clear of the border that begins at 0.16.
        for (float cx : {-0.66f, 0.66f})
            for (float cy : {-0.62f, 0.62f})
                if (std::fabs(x - cx) + std::fabs(y - cy) < 0.12f) c = navy;
        float pile = 0.82f + 0.25f * Fbm(u * 200, v * 200, 2, 37) + 0.08f * Fbm(u * 8, v * 8, 3, 38);
        return Texel{c * pile};
    }), 24);
    t.Put("Textures/tex_books.tga", Make(256, 64, [](float u, float v) {
        int cell = std::clamp(int(u * 8), 0, 7);
        const uint32_t cols[8] = {0x6a1a1a, 0x1a3a5a, 0x2a4a22, 0x5a4020, 0x3a1a3a, 0x8a6a2a, 0x202a30, 0x7a2a12};
        Rgb3 c = Hex(cols[cell]) * (0.85f + 0.2f * Fbm(u * 64, v * 64, 2, 39));
        float fv = v;
        if (std::fabs(fv - 0.82f) < 0.025f || std::fabs(fv - 0.18f) < 0.02f) c = Hex(0xc8a050);
        float fu = u * 8 - float(cell);
        // Title lines on the spine: fv * 30 runs from 15 to 21 over this stretch, giving six gilt
        // strokes.
        if (fv > 0.5f && fv < 0.7f && fu > 0.3f && fu < 0.7f && Fract(fv * 30) < 0.4f) c = Hex(0xd0b068);
        return Texel{c};
    }), 24);
    t.Put("Textures/tex_leather.tga", Make(128, 128, [](float u, float v) {
        float n = TileFbm(u * 16, v * 16, 16, 4, 40);
        return Texel{Hex(0x5a2a14) * (0.75f + 0.45f * n)};
    }), 24);
    t.Put("Textures/tex_felt.tga", Make(128, 128, [](float u, float v) {
        Rgb3 c = Cloth(u, v, Hex(0x8e1a1e), 4, 41, 0.2f);
        float fu = Fract(u * 3), fv = Fract(v * 3);
        float d = std::hypot(fu - 0.5f, fv - 0.5f);
        if (d < 0.06f) c = Hex(0xf0ece0);
        return Texel{c};
    }), 24);
    t.Put("Textures/tex_lampshade.tga", Make(128, 128, [](float u, float v) {
        // 24 whole pleats per repeat, so the pattern closes where the shade's ends meet. The
        // factor has to stay even for that.
        float pleat = 0.9f + 0.1f * std::sin(u * 48 * kPi);
        Rgb3 c = MixRgb(Hex(0xffcf8a), Hex(0xfff0d0), SmoothStep(0.0f, 1.0f, v)) * pleat;
        if (v < 0.06f || v > 0.94f) c = Hex(0xb0823a);
        return Texel{c};
    }), 24);
    t.Put("Textures/tex_picture1.tga", Make(256, 256, [](float u, float v) {
        return Texel{Landscape(u, v, Hex(0x1a2350), Hex(0x7c6a8a), Hex(0x50607a), Hex(0xdfe6f2), 51, true)};
    }), 24);
    t.Put("Textures/tex_picture2.tga", Make(256, 256, [](float u, float v) {
        return Texel{Landscape(u, v, Hex(0x2a4a7a), Hex(0xe8a860), Hex(0x4a5a3a), Hex(0xe0d8c0), 52, false)};
    }), 24);
    t.Put("Textures/tex_picture3.tga", Make(256, 256, [](float u, float v) {
        // flowers in a vase on a dark ground
        Rgb3 c = Hex(0x201810) * (0.8f + 0.3f * Fbm(u * 6, v * 6, 3, 53));
        float vx = std::fabs(u - 0.5f);
        if (v < 0.42f && v > 0.08f && vx < 0.12f + 0.06f * std::sin(v * 7)) c = Hex(0x3a5a8a) * (1.1f - vx * 3);
        for (int i = 0; i < 14; ++i) {
            float fx = 0.5f + 0.32f * (Hash(i, 0, 54) - 0.5f) * 2, fy = 0.55f + 0.3f * Hash(i, 1, 54);
            float d = std::hypot(u - fx, v - fy);
            Rgb3 fc = i % 3 == 0 ? Hex(0xd83040) : (i % 3 == 1 ? Hex(0xf0e0c0) : Hex(0xe8b030));
            // Flowers are painted in index order, so later ones cover earlier ones and the vase.
            // Each darkens from 1.2 at the heart to 0.64 at a radius of 0.07.
            if (d < 0.05f + 0.02f * Hash(i, 2, 54)) c = fc * (1.2f - d * 8);
        }
        return Texel{c};
    }), 24);
    t.Put("Textures/tex_frost.tga", Make(256, 256, [](float u, float v) {
        float edge = std::min(std::min(u, 1 - u), std::min(v, 1 - v));
        float n = Fbm(u * 10, v * 10, 5, 60);
        float feather = std::fabs(std::sin((u * 3 + n * 2) * 9) * std::sin((v * 3 - n) * 7));
        // Thick at the rim and thinning inwards: with n at 0.5 it is clamped to 1 at edge = 0 and
        // reaches 0 at about 0.21. The noise moves that limit, so the clear middle has an uneven
        // outline.
        float frost = Clamp01(1.15f - edge * 5.5f + (n - 0.5f) * 1.2f) * (0.65f + 0.35f * feather);
        // Keeps a faint veil on the clear part of the pane, which would otherwise be frost 0; the
        // alpha below follows from the same value.
        frost = std::max(frost, 0.10f + 0.06f * n);
        Rgb3 c = MixRgb(Hex(0x8ea4c2), Hex(0xdce8f6), frost);
        return Texel{c, 0.08f + 0.82f * frost};
    }), 32);
    t.Put("Textures/tex_fence.tga", Make(128, 128, [](float u, float v) {
        // four pickets per repeat on two rails, snow on the tops
        float pu = Fract(u * 4);
        // The picket's point: 0.90 in the middle of the picket, sloping to 0.78 at its sides, 0.3
        // away.
        float tip = 0.78f + 0.12f * (1 - std::fabs(pu - 0.5f) * 2 / 0.6f);
        bool picket = std::fabs(pu - 0.5f) < 0.3f && v < tip && v > 0.12f;
        bool rail = (v > 0.28f && v < 0.34f) || (v > 0.62f && v < 0.68f);
        // The gaps carry the wood's colour at alpha 0, for the same reason as kFoliage: filtering
        // at the edges then mixes in wood, not some other colour.
        if (!picket && !rail) return Texel{Hex(0x4a3c30), 0};
        Rgb3 wood = Hex(0x4a3c30) * (0.8f + 0.3f * Fbm(u * 40, v * 10, 2, 61));
        // Snow lies on the picket tips and the upper part of both rails. The last test, v < 0.2,
        // whitens the pickets' feet, since the rails begin higher, at 0.28.
        bool snowy = (picket && v > tip - 0.05f) || (rail && !picket && (v > 0.335f - 0.025f && v < 0.34f)) ||
                     (rail && !picket && v > 0.655f && v < 0.68f) || v < 0.2f;
        return Texel{snowy ? Hex(0xe8f0ff) : wood, 1};
    }), 32);
}

// A spray of fir along u (the twig's foot at u = 0) across v: a twig with side twigs
// slanting towards the tip, each clad in needles; the outline narrows towards the tip.
Texel BranchTexel(float u, float v) {
    if (u < 0.015f || u > 0.99f) return Texel{kFoliage, 0};
    float y = (v - 0.5f) * 2;  // −1…1 across the card
    // Half-width of the spray: 0.95 at the foot, 0.38 at the tip.
    float outline = 0.95f * (1 - 0.6f * u);
    if (std::fabs(y) > outline) return Texel{kFoliage, 0};
    // nearest twig: the main one, or a side twig leaving it at u0 with slope towards the tip
    float best = std::fabs(y) * 0.5f, along = u, length = 0.09f;
    for (int i = 0; i < 7; ++i) {
        float u0 = 0.06f + 0.13f * float(i) + 0.03f * (Hash(i, 0, 71) - 0.5f);
        for (float side : {-1.0f, 1.0f}) {
            float du = u - u0, dy = y * side;
            if (du < 0) continue;
            float reach = outline * 0.95f;
            // A side twig climbs at du = 0.6 * t with t = dy / 1.6. For a foot at u0 = 0.19 and y
            // = 0.4, t is 0.25 and the twig's centre is at u = 0.34. On the wrong side of the main
            // twig dy is negative, and the next test skips it.
            float t = std::min(dy / 1.6f, reach);  // side twigs run at a slant
            if (t < 0) continue;
            float d = std::fabs(du - t * 0.6f) * 1.0f + std::max(0.0f, dy - reach) * 2;
            // The comma joins all three assignments under the one condition; splitting them into
            // statements needs braces.
            if (d < best) best = d, along = u0 + dy, length = 0.07f;
        }
    }
    float needleLen = length * (1 - 0.4f * u);
    if (best > needleLen) return Texel{kFoliage, 0};
    bool twig = best < 0.006f;
    if (twig) return Texel{Hex(0x3e2a18), 1};
    // needles: thin strokes crossing the twig, jittered per stroke
    float stroke = along * 150 + best * 60;
    int id = int(std::floor(stroke));
    float f = stroke - float(id);
    // Each stroke fills the first part of its slot, from half to 70 percent for a hash in 0…1, and
    // the rest is a gap. Hashing by id keeps the width constant along one needle.
    if (f > 0.5f + 0.2f * Hash(id, 1, 72)) return Texel{kFoliage, 0};
    float tip = best / needleLen;
    Rgb3 c = MixRgb(Hex(0x0c2a14), Hex(0x2c6a34), 0.25f + 0.5f * tip + 0.25f * Hash(id, 2, 72));
    c = MixRgb(c, Hex(0x3c7a44), 0.3f * SmoothStep(0.6f, 1.0f, u));
    return Texel{c, 1};
}

// The body of the fir, seen through no gap: the branch cards' sprays crowded over each other
// in three layers on a dark ground, the deeper ones darker, all leaning down the skirt (v
// runs up the skirt from the rim, so their tips point to v = 0); tiles both ways.
Image PaintFirNeedles() {
    constexpr int kSize = 256;
    std::vector<Rgb3> px(size_t(kSize) * kSize);
    for (int y = 0; y < kSize; ++y)
        for (int x = 0; x < kSize; ++x) {
            float n = TileFbm(float(x) / kSize * 6, float(y) / kSize * 6, 6, 3, 230);
            // This buffer counts y upwards, unlike the image; the last loop turns it over.
            px[size_t(y) * kSize + size_t(x)] = MixRgb(Hex(0x030a05), Hex(0x0a1e0e), n);
        }
    const float shade[3] = {0.45f, 0.7f, 1.0f};
    const int sprays[3] = {16, 14, 12};
    for (int layer = 0; layer < 3; ++layer) {
        for (int k = 0; k < sprays[layer]; ++k) {
            // Steps of 64 per layer exceed the largest spray count of 16, so no two sprays share
            // an id and with it their hashes.
            const int id = layer * 64 + k;
            // foot of the spray in texels (y up), its direction and size
            const float fx = (float(k % 4) + 0.2f + 0.6f * Hash(id, 1, 231)) * kSize / 4 + float(layer) * 23;
            // The divisor is the number of rows rounded up: 4, 4 and 3 for 16, 14 and 12 sprays.
            // Sprays sit four to a row with jitter, and the shift per layer keeps the layers'
            // grids from lining up.
            const float fy = (float(k / 4) + Hash(id, 2, 231)) * kSize / float((sprays[layer] + 3) / 4) + float(layer) * 41;
            const float angle = -kPi / 2 + (Hash(id, 3, 231) - 0.5f) * 1.1f;
            const float len = kSize * (0.34f + 0.16f * Hash(id, 4, 231)), half = len * 0.26f;
            const float ca = std::cos(angle), sa = std::sin(angle);
            const float tone = shade[layer] * (0.8f + 0.35f * Hash(id, 5, 231));
            // Covers the spray at any angle: no point of its box is farther from the foot than len
            // + half. The 2 is a margin for rounding.
            const int reach = int(len + half) + 2;
            for (int dy = -reach; dy <= reach; ++dy)
                for (int dx = -reach; dx <= reach; ++dx) {
                    const float rx = float(dx) + 0.5f, ry = float(dy) + 0.5f;
                    // Turns the offset into the spray's own frame, along 0…1 from foot to tip and
                    // across -1…1, and so into the card coordinates BranchTexel expects.
                    const float along = (rx * ca + ry * sa) / len, across = (-rx * sa + ry * ca) / half;
                    if (along < 0 || along > 1 || std::fabs(across) > 1) continue;
                    const Texel t = BranchTexel(along, 0.5f + 0.5f * across);
                    if (t.a < 0.5f) continue;
                    // Wraps round the picture so that it tiles. The second modulo is needed
                    // because % keeps the sign in C++: -3 % 256 is -3, and adding 256 gives 253.
                    const int X = ((int(std::floor(fx)) + dx) % kSize + kSize) % kSize;
                    const int Y = ((int(std::floor(fy)) + dy) % kSize + kSize) % kSize;
                    // Overwrites without blending. Layers run from the darkest to the brightest,
                    // so the front sprays must come last.
                    px[size_t(Y) * kSize + size_t(X)] = t.c * tone;
                }
        }
    }
    Image im(kSize, kSize);
    for (int y = 0; y < kSize; ++y)
        for (int x = 0; x < kSize; ++x) SetPixel(im, x, kSize - 1 - y, px[size_t(y) * kSize + size_t(x)]);
    return im;
}

void PaintModelTextures(TextureStore& t) {
    t.Put("Textures/tex_toys.tga", Make(256, 256, [](float u, float v) { return Palette(u, v, false); }), 24);
    t.Put("Textures/tex_toys_i.tga", Make(256, 256, [](float u, float v) { return Palette(u, v, true); }), 24);
    t.Put("Textures/tex_firneedles.tga", PaintFirNeedles(), 24);
    t.Put("Textures/tex_firbranch.tga", PaintFirBranch(), 32);
    t.Put("Textures/tex_env.tga", Make(128, 128, [](float u, float v) {
        float x = (u - 0.5f) * 2, y = (v - 0.5f) * 2;
        float r = std::sqrt(x * x + y * y);
        Rgb3 c = Hex(0x201814) * (1 - r * 0.5f);
        // a window-shaped highlight and the fire's warm glow
        float spot = std::exp(-((x + 0.38f) * (x + 0.38f) + (y - 0.42f) * (y - 0.42f)) * 40);
        c = c + Hex(0xd0dcf0) * spot;
        float fire = std::exp(-((x - 0.35f) * (x - 0.35f) + (y + 0.45f) * (y + 0.45f)) * 10);
        c = c + Hex(0xff9040) * (0.8f * fire);
        float rim = SmoothStep(0.8f, 1.0f, r);
        return Texel{c * (1 - rim * 0.8f)};
    }), 24);
    t.Put("Textures/tex_clock.tga", Make(256, 128, [](float u, float v) {
        if (u >= 0.5f) {
            // Three flat swatches along the top of the wooden half; the rest of that half is
            // grain.
            if (v > 0.88f) {
                if (u < 0.6f) return Texel{Hex(0xc89a48)};
                if (u < 0.64f) return Texel{Hex(0xb01818)};
                if (u < 0.7f) return Texel{Hex(0x101010)};
            }
            return Texel{Grain(u, v, Hex(0x2e160a), Hex(0x5a2e16), 2, 73, 8)};
        }
        // The two radii differ in texture units but match in texels: 0.23 * 256 and 0.46 * 128 are
        // both 58.9, so the dial is round.
        float x = (u - 0.25f) / 0.23f, y = (v - 0.5f) / 0.46f;
        float r = std::sqrt(x * x + y * y), a = std::atan2(x, y);  // 0 at twelve, clockwise
        if (r > 1.0f) return Texel{Hex(0x8a6a30)};
        Rgb3 c = Hex(0xf0e6cc) * (0.95f + 0.05f * Fbm(x * 8, y * 8, 2, 74));
        if (r > 0.9f) return Texel{Hex(0xc09040)};
        // Runs from -30 to 30, not 0 to 60. That is enough, as the lines below use just the
        // distance to the nearest whole minute or multiple of five.
        float minute = a / (2 * kPi) * 60;
        float fm = std::fabs(minute - std::round(minute));
        bool hourMark = std::fabs(minute / 5 - std::round(minute / 5)) * 5 < 0.35f;
        if (r > 0.78f && r < 0.86f && fm < 0.12f) c = Hex(0x202020);
        if (hourMark && r > 0.6f && r < 0.86f && fm < 0.3f) c = Hex(0x101010);
        if (std::fabs(r - 0.87f) < 0.006f || std::fabs(r - 0.77f) < 0.005f) c = Hex(0x303030);
        return Texel{c};
    }), 24);
    t.Put("Textures/tex_embers.tga", Make(128, 128, [](float u, float v) {
        float n = TileFbm(u * 8, v * 8, 8, 5, 75);
        float crack = SmoothStep(0.08f, 0.0f, std::fabs(n - 0.5f));
        return Texel{MixRgb(Hex(0x1a0c08), Hex(0xc04010), crack * 0.8f + 0.2f * n)};
    }), 24);
    t.Put("Textures/tex_embers_i.tga", Make(128, 128, [](float u, float v) {
        // Same noise, frequency and seed as the embers' colour picture, so the glow sits on the
        // painted cracks. Change both together. The band is slightly wider here, 0.1 against 0.08,
        // so light spills past the crack.
        float n = TileFbm(u * 8, v * 8, 8, 5, 75);
        float crack = SmoothStep(0.1f, 0.0f, std::fabs(n - 0.5f));
        float hot = TileFbm(u * 4, v * 4, 4, 3, 76);
        return Texel{Hex(0xff7a20) * (crack * (0.5f + hot)) + Hex(0x601800) * (0.3f * hot)};
    }), 24);
    auto knit = [](Rgb3 main, Rgb3 band) {
        // The colours are captured by value because the returned painter outlives this call's
        // parameters; the fur and halo makers below do likewise.
        return [main, band](float u, float v) {
            if (u >= 0.5f) {  // the fluffy cuff, toe and heel
                float n = Fbm(u * 40, v * 40, 3, 77);
                if (v < 0.32f) return Texel{main * (0.8f + 0.2f * n)};
                return Texel{Hex(0xf4f2ec) * (0.82f + 0.2f * n)};
            }
            float su = Fract(u * 24), sv = Fract(v * 18);
            // Brightest where the distance from the column's middle equals the height in the row,
            // which draws one V per stitch.
            float stitch = 1 - std::fabs(std::fabs(su - 0.5f) * 2 - sv);
            Rgb3 c = main;
            float bv = v / 0.7f;
            if (bv > 0.55f && bv < 0.75f) {
                float cx = Fract(u * 6) - 0.5f, cy = (bv - 0.65f) * 10;
                // A flake is an upright, a crossbar and two diagonals; the radius test in the next
                // line trims their ends. cy runs from -1 to 1 over the band.
                bool flake = std::fabs(cx) < 0.06f || std::fabs(cy) < 0.12f || std::fabs(std::fabs(cx) * 5 - std::fabs(cy)) < 0.15f;
                c = flake && std::hypot(cx * 5, cy) < 0.9f ? Hex(0xf4f2ec) : band;
            }
            return Texel{c * (0.75f + 0.3f * stitch)};
        };
    };
    t.Put("Textures/tex_knit.tga", Make(128, 128, knit(Hex(0xb01820), Hex(0x1f5a2a))), 24);
    t.Put("Textures/tex_knit_green.tga", Make(128, 128, knit(Hex(0x1f6a32), Hex(0xb01820))), 24);
    auto fur = [](Rgb3 main, Rgb3 light, Rgb3 dark) {
        return [main, light, dark](float u, float v) {
            // Noise about four times finer across u than along v, so it looks like hairs lying
            // along v. The two corner patches on the right are cut out next.
            float n = Fbm(u * 50, v * 12, 4, 78);
            if (u > 0.68f && v > 0.68f) return Texel{light * (0.85f + 0.2f * n)};
            if (u > 0.68f && v < 0.32f) return Texel{dark};
            return Texel{main * (0.7f + 0.45f * n)};
        };
    };
    t.Put("Textures/tex_fur.tga", Make(128, 128, fur(Hex(0x8a5a2e), Hex(0xd8b88a), Hex(0x140c08))), 24);
    t.Put("Textures/tex_fur_white.tga", Make(128, 128, fur(Hex(0xe8e0d0), Hex(0xf4e4d0), Hex(0x181010))), 24);
    t.Put("Textures/tex_wrap.tga", Make(256, 256, [](float u, float v) {
        // Four papers in one picture, numbered from the bottom left: 1 is to the right, 2 above, 3
        // diagonal. Each quarter then has its own grid of four by four cells.
        int q = (u >= 0.5f ? 1 : 0) + (v >= 0.5f ? 2 : 0);
        float lu = Fract(u * 2) * 4, lv = Fract(v * 2) * 4;
        float fu = Fract(lu), fv = Fract(lv);
        float d = std::hypot(fu - 0.5f, fv - 0.5f);
        switch (q) {
            case 0: {  // red with gold stars
                float a = std::atan2(fv - 0.5f, fu - 0.5f);
                float star = 0.22f + 0.12f * std::cos(a * 5);
                return Texel{d < star ? Hex(0xe0b040) : Hex(0xa8141c)};
            }
            case 1:  // green with white stripes
                return Texel{Fract((lu + lv) * 0.5f) < 0.2f ? Hex(0xf0f0e8) : Hex(0x1c6a34)};
            case 2:  // blue with snow dots
                return Texel{d < 0.12f || std::hypot(fu, fv) < 0.06f ? Hex(0xf4f6ff) : Hex(0x1c3a8a)};
            default: {  // gold with red plaid
                bool line = Fract(lu) < 0.12f || Fract(lv) < 0.12f;
                return Texel{line ? Hex(0xb01820) : Hex(0xd8b050) * (0.9f + 0.1f * Fbm(u * 40, v * 40, 2, 79))};
            }
        }
    }), 24);
    t.Put("Textures/tex_curtain.tga", Make(256, 256, [](float u, float v) {
        Rgb3 c = Cloth(u, v, Hex(0x7a1420), 8, 80, 0.22f);
        float mu = Fract(u * 2) - 0.5f, mv = Fract(v * 3) - 0.5f;
        float motif = SmoothStep(0.3f, 0.25f, std::fabs(mu) * 1.2f + std::fabs(mv));
        return Texel{MixRgb(c, Hex(0x9a2a30), 0.35f * motif)};
    }), 24);
    t.Put("Textures/add_flame.tga", Make(128, 256, [](float u, float v) {
        // two flame shapes side by side; licks of flame rise through v and repeat every unit
        float lu = Fract(u * 2);
        float x = (lu - 0.5f) * 2;
        // v * 3 with period 3, and v * 5 with period 5 below, bring the noise back to its start
        // after one unit of v. Changing one number without the other would leave a visible jump as
        // the flame repeats.
        float warp = TileFbm(lu * 3, v * 3, 3, 3, 81) - 0.5f;
        float licks = 0.5f + 0.5f * std::sin((x * 2.6f + warp * 2.2f) * kPi);
        float flicker = TileFbm(lu * 6, v * 5, 5, 4, 82);
        // Reaches 0 at |x| = 0.87, so each flame is transparent before its half ends and the two
        // do not touch.
        float body = Clamp01(1 - std::fabs(x) * 1.15f);
        // Subtracting 0.12 before the clamp cuts off faint heat, which leaves fully transparent
        // gaps between the licks.
        float heat = Clamp01(body * (0.25f + 1.1f * licks * flicker) - 0.12f);
        Rgb3 c = MixRgb(Hex(0xa02206), Hex(0xff9a28), SmoothStep(0.05f, 0.5f, heat));
        c = MixRgb(c, Hex(0xffe890), SmoothStep(0.55f, 0.95f, heat));
        return Texel{c, Clamp01(heat * 1.2f)};
    }), 32);
}

void PaintSprites(TextureStore& t) {
    t.Put("Sprites/fire2.tga", Make(64, 64, [](float u, float v) {
        float x = (u - 0.5f) * 2, y = v;
        // The outline bulges from 0.41 at the base to 0.49 at y = 0.3 and narrows to 0.05 at the
        // top. The added 0.05 also keeps the division below away from zero.
        float width = 0.9f * (1 - y) * (0.4f + y) + 0.05f;
        float d = std::fabs(x) / width;
        float a = Clamp01(1 - d) * SmoothStep(0.0f, 0.15f, y) * SmoothStep(1.0f, 0.6f, y);
        Rgb3 c = MixRgb(Hex(0xff5010), Hex(0xffd060), Clamp01(1 - d * 1.3f));
        return Texel{c, a};
    }), 32);
    // A bulb's halo: a soft round glow, white at the heart; its alpha falls to nothing at the
    // quad's edge.
    auto halo = [](Rgb3 c) {
        return [c](float u, float v) {
            float x = (u - 0.5f) * 2, y = (v - 0.5f) * 2;
            float d2 = x * x + y * y;
            // The Gaussian alone would still leave about 0.04 at the middle of the quad's sides
            // and show its square. The second factor stays at 1 up to d2 = 0.75 and then brings
            // the alpha down to 0 at d2 = 1.
            float a = 0.9f * std::exp(-d2 * 3.2f) * Clamp01((1 - d2) * 4);
            return Texel{MixRgb(c, Hex(0xffffff), 0.55f * std::exp(-d2 * 28.0f)), a};
        };
    };
    t.Put("Sprites/fir_grelight.tga", Make(64, 64, halo(Hex(0x40ff60))), 32);
    t.Put("Sprites/fir_redlight.tga", Make(64, 64, halo(Hex(0xff4030))), 32);
    t.Put("Sprites/fir_yellight.tga", Make(64, 64, halo(Hex(0xffd850))), 32);
    t.Put("Sprites/tex_snowflake.tga", Make(128, 32, [](float u, float v) {
        int frame = std::clamp(int(u * 4), 0, 3);
        float x = (Fract(u * 4) - 0.5f) * 2, y = (v - 0.5f) * 2;
        // Four frames side by side, each turned 0.35 radians further than the last.
        float r = std::sqrt(x * x + y * y), a = std::atan2(y, x) + frame * 0.35f;
        // |cos 3a| peaks six times round the circle, giving six arms. The power grows from 8 to 20
        // over the frames, so the arms get thinner.
        float arms = std::pow(std::fabs(std::cos(a * 3)), 8.0f + frame * 4);
        float flake = Clamp01(1 - r * 1.3f) * (0.4f + 0.6f * arms) + Clamp01(1 - r * 3) * 0.6f;
        return Texel{Hex(0xf4f8ff), Clamp01(flake)};
    }), 32);
    t.Put("Sprites/tex_prt_steam.tga", Make(64, 64, [](float u, float v) {
        float x = (u - 0.5f) * 2, y = (v - 0.5f) * 2;
        float r = std::sqrt(x * x + y * y);
        float n = Fbm(u * 6, v * 6, 3, 90);
        // Dividing the radius by noise makes the puff's edge uneven. For noise in 0…1 the divisor
        // is at most 1, so the alpha reaches 0 before the quad's edge.
        return GlowTexel(r / (0.7f + 0.3f * n), Hex(0xe0e4ea), 1.6f);
    }), 32);
    t.Put("Sprites/tex_candleglow.tga", Make(64, 64, [](float u, float v) {
        float x = (u - 0.5f) * 2, y = (v - 0.5f) * 2;
        // Weighting x makes the glow taller than wide: it ends at 0.67 sideways and at 1 upwards.
        float r = std::sqrt(x * x * 2.2f + y * y);
        return GlowTexel(r, Hex(0xffc060), 2.2f);
    }), 32);
}

}  // namespace

// The card and PaintFirNeedles both draw with BranchTexel, so a change to the spray shows in the
// branches and in the body of the tree alike.
Image PaintFirBranch() { return Make(256, 128, BranchTexel); }

void PaintRoomTextures(TextureStore& store) {
    PaintRoomSurfaces(store);
    PaintModelTextures(store);
    PaintSprites(store);
}

Image PaintPanorama(int width, int height, int seed) {
    // v 0.25…1: sky and hills on the arc; v 0…0.23: the snowy ground up to the arc's foot.
    const bool moon = seed == 11;
    return Make(width, height, [&](float u, float v) {
        // The split lies midway in the strip between ground and sky, so each part runs slightly
        // past its end: g goes up to 1.04 and h starts at -0.013.
        if (v < 0.24f) {
            float g = v / 0.23f;  // 0 at the house, 1 at the horizon
            float n = Fbm(u * 60, v * 200, 3, seed + 1);
            Rgb3 snow = MixRgb(Hex(0x8a9ac0), Hex(0x5a6890), g);
            float sparkle = Hash(int(u * 2048), int(v * 4096), seed + 2) > 0.997f ? 0.6f : 0.0f;
            // warm light spilling from the windows onto the snow near the house
            float spill = std::exp(-g * 14) * (0.5f + 0.5f * std::sin(u * kPi * 6) * std::sin(u * kPi * 6));
            return Texel{snow * (0.9f + 0.15f * n) + Hex(0xffb060) * (0.25f * spill) + Rgb3{sparkle, sparkle, sparkle}};
        }
        float h = (v - 0.25f) / 0.75f;  // 0 at the arc's foot, 1 at its top
        Rgb3 sky = MixRgb(Hex(0x2a3a68), Hex(0x060a1c), SmoothStep(0.05f, 0.7f, h));
        // stars
        float s = Hash(int(u * 1400), int(h * 700), seed + 3);
        // Scales the few hashes above the threshold to a brightness of 0…1: s = 0.99825 gives 0.5.
        // The last factor fades stars out towards the horizon, with none below h = 0.12.
        if (s > 0.9965f) sky = sky + Rgb3{0.7f, 0.72f, 0.8f} * ((s - 0.9965f) / 0.0035f * SmoothStep(0.12f, 0.3f, h));
        if (moon) {
            // height / width takes the picture's shape into account. One texel counts 2 / width in
            // dx and 4 / width in dy, so in the picture itself the moon is twice as wide as it is
            // tall.
            float dx = (u - 0.62f) * 2.0f, dy = (h - 0.707f) * 0.75f * float(height) / float(width) * 2 * 2.0f;
            float d = std::sqrt(dx * dx + dy * dy);
            sky = sky + Hex(0x9aa8d0) * (0.5f * std::exp(-d * 12));
            if (d < 0.03f) sky = Hex(0xf2f0e4) * (0.9f + 0.1f * Fbm(dx * 60, dy * 60, 3, seed + 4));
        }
        // three ranges of snowy hills, the far ones bluer, with firs on their crests
        Rgb3 c = sky;
        for (int layer = 0; layer < 3; ++layer) {
            // Layer 0 is the farthest and has the highest crest, with bases at 0.28, 0.16 and
            // 0.04. Going from far to near lets each range cover the one behind it.
            float crest = 0.04f + 0.12f * float(2 - layer) +
                          0.16f * (Fbm(u * (3 + 2 * layer), 0.3f * layer, 4, seed + 10 + layer) - 0.35f);
            Rgb3 snow = MixRgb(Hex(0x7080b0), Hex(0x3a4670), float(2 - layer) * 0.4f);
            bool tree = false;
            // One slot per possible fir: 140 across the far range, 90 on the middle one and 40 on
            // the near one, so nearer trees are wider; the height factor below makes them taller
            // too.
            float tu = u * (40 + 50 * float(2 - layer));
            float f = Fract(tu), id = std::floor(tu);
            float th = (0.02f + 0.03f * Hash(int(id), layer, seed + 30)) * (1.0f + 0.8f * float(layer));
            if (Hash(int(id), layer, seed + 31) > 0.35f && h > crest - 0.01f && h < crest + th) {
                // 0 at the tree's foot, which is set 0.01 below the crest, and 1 at its top; the
                // half-width shrinks with it to a point.
                float rel = (h - crest + 0.01f) / (th + 0.01f);
                tree = std::fabs(f - 0.5f) < 0.45f * (1 - rel);
            }
            if (h < crest) {
                // Snow brightens towards the crest. The lower bound on the divisor matters for the
                // near range, whose crest can come close to zero or below it.
                c = snow * (0.85f + 0.2f * Fbm(u * 40, h * 40, 3, seed + 40 + layer)) * (0.75f + 0.25f * h / std::max(crest, 0.01f));
            } else if (tree) {
                c = MixRgb(Hex(0x0e1420), snow, 0.15f * float(2 - layer));
            }
        }
        // a few lit windows of a distant village
        if (!moon || u < 0.4f) {
            float wu = u * 300, wh = h * 600;
            // Drawn last, over hills and firs, in a low strip of the view. The hash picks whole
            // cells, so each lit window is a small block of one colour.
            if (h < 0.14f && h > 0.07f && Hash(int(wu), int(wh), seed + 50) > 0.994f) c = Hex(0xffc060);
        }
        return Texel{c};
    });
}

}  // namespace content::room
