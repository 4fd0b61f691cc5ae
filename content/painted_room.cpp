// The painted room: wall and wainscot, a wooden floor with a rug, a frosted window on a
// snowy night, the fireplace with its fire and stockings, and the lit tree with presents.
#include <cmath>

#include "content/lettering.h"
#include "content/painted_room.h"

namespace content {

namespace {

// Paints a 640 by 480 scene back to front on one canvas, so the order of calls in PaintRoom is the
// depth order and a later painter covers an earlier one. Surfaces inside the room mostly take
// their colour through Lit, which brightens a flat colour by its distance from the fire and the
// tree, so separate painters agree on the light. Texture and scatter come from noise and Hash with
// fixed seeds. PaintTree and PaintName take their place and size as arguments, while RoomPicture
// chooses between a supplied render and the painting.
constexpr int kWidth = 640, kHeight = 480;
constexpr float kFloorY = 372;     // where the wall meets the floor
constexpr float kFireX = 512;      // the fire's centre, the room's main light
constexpr float kFireY = 330;

// Warm light from the fire and the tree, falling off with distance.
float Warmth(float x, float y) {
    // The fire's share halves at 170 pixels. Stretching the vertical distance by 1.3 makes its
    // light fade sooner upwards than sideways.
    float fire = 1.0f / (1.0f + std::pow(std::hypot(x - kFireX, (y - kFireY) * 1.3f) / 170.0f, 2.0f));
    float tree = 0.6f / (1.0f + std::pow(std::hypot(x - 270, y - 250) / 190.0f, 2.0f));
    // The 0.35 keeps far corners from going black. At the fire's centre the sum is 0.35 + 0.9 +
    // about 0.11 from the tree, or roughly 1.36, so the factor can exceed 1.
    return 0.35f + 0.9f * fire + 0.5f * tree;
}

// Tints as well as scales: red gains 5% and blue loses 20%. Alpha passes through unchanged, and
// the channels are not clamped here.
Color Lit(Color c, float x, float y) {
    float k = Warmth(x, y);
    return {c.r * k * 1.05f, c.g * k * 0.95f, c.b * k * 0.8f, c.a};
}

void PaintWall(Canvas& canvas) {
    // Rows 0 to 371 belong to the wall and PaintFloor starts at 372, so the two loops meet without
    // a gap or an overlap.
    for (int y = 0; y < int(kFloorY); ++y)
        for (int x = 0; x < kWidth; ++x) {
            // Deep red paper with a faint damask stripe.
            float stripe = 0.5f + 0.5f * std::cos(float(x) * 6.2831853f / 36.0f);
            // The stripe is a weight with a period of 36 pixels. It falls to zero at x = 18, 54
            // and so on, where the damask noise fades out.
            float damask = ValueNoise(x / 9.0f, y / 14.0f, 11) * stripe;
            Color c = Mix(Rgb(96, 20, 22), Rgb(128, 36, 30), 0.4f * damask + 0.3f * Fbm(x / 60.0f, y / 60.0f, 3, 3));
            if (y > 282) {
                // Wainscot: wooden panels below a rail.
                float grain = Fbm(x / 90.0f, y / 5.0f, 4, 21);
                c = Mix(Rgb(74, 40, 22), Rgb(104, 60, 32), grain);
                int panel = (x + 20) % 110;
                // The offset and modulus give a dark groove seven pixels wide at every 110: x = 87
                // to 93 yields panel values 107 to 109, then 0 to 3. The two y tests darken the
                // strips above and below the panels.
                if (panel < 4 || panel > 106 || y < 292 || y > 362) c = Scale(c, 0.75f);
                // The rail replaces the colour after the grooves are darkened, so they don't cut
                // through it.
                if (y < 288) c = Rgb(120, 76, 40);
            }
            canvas.At(x, y) = Lit(c, float(x), float(y));
        }
}

void PaintFloor(Canvas& canvas) {
    for (int y = int(kFloorY); y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x) {
            // Boards run towards the viewer, narrowing with distance.
            float depth = (y - kFloorY + 20) / (kHeight - kFloorY + 20);
            // Dividing by depth spreads the boards from a vanishing line at x = 320. Depth is
            // 20/128 at the wall, so a board of 70 units is about 11 pixels wide there and nearly
            // 70 at the front. The added 20 keeps the divisor from reaching zero.
            float u = (x - 320) / depth;
            // Rounding down, not towards zero, keeps the boards on either side of the centre
            // apart; truncation would merge them into one of double width.
            int board = int(std::floor(u / 70.0f));
            // The board number is part of the seed, so the grain breaks at the seams instead of
            // running across them.
            float grain = Fbm(u / 40.0f, y / 2.5f, 4, uint32_t(board) * 7u + 5u);
            Color c = Mix(Rgb(96, 54, 28), Rgb(150, 92, 48), grain * 0.8f + Hash(board, 0, 9) * 0.2f);
            if (u - 70.0f * std::floor(u / 70.0f) < 2.0f) c = Scale(c, 0.6f);  // the seam between boards
            // The light is sampled 40 pixels higher, closer to the fire's own height, which keeps
            // the floor from falling off too quickly towards the viewer.
            canvas.At(x, y) = Lit(c, float(x), float(y) - 40);
        }
    // The rug.
    FillShape(canvas, {160, 410, 480, 480}, Ellipse(320, 448, 150, 26), [&](float x, float y) {
        // Uses the same centre and radii as the ellipse, so ring is 0 in the middle and 1 at the
        // rim. The colour bands below depend on these numbers staying in step.
        float ring = std::hypot((x - 320) / 150.0f, (y - 448) / 26.0f);
        float weave = 0.85f + 0.15f * Fbm(x / 3.0f, y / 2.0f, 2, 61);
        Color c = ring > 0.84f ? Rgb(170, 130, 64) : ring > 0.76f ? Rgb(96, 22, 24) : ring > 0.4f ? Rgb(128, 32, 32) : Rgb(150, 110, 60);
        return Lit(Scale(c, weave * 0.8f), x, y - 40);
    }, 1.5f);
}

void PaintWindow(Canvas& canvas) {
    const float x0 = 44, y0 = 62, x1 = 168, y1 = 236;
    // The frame is filled as a solid block first; the glass loop then writes over its middle and
    // leaves the border.
    FillShape(canvas, {x0 - 10, y0 - 10, x1 + 10, y1 + 14}, RoundedBox(x0 - 9, y0 - 9, x1 + 9, y1 + 12, 3),
              [&](float x, float y) { return Lit(Rgb(210, 190, 160), x, y); });
    // Night sky, snow on the ground outside, frost creeping in from the corners.
    for (int y = int(y0); y < int(y1); ++y)
        for (int x = int(x0); x < int(x1); ++x) {
            float t = (y - y0) / (y1 - y0);
            Color c = Mix(Rgb(16, 26, 62), Rgb(58, 84, 140), t);
            // Two sine waves of different length give an uneven snow line between y = 184 and 216.
            // Larger y is lower down, so the pixels past it are ground.
            float hill = y1 - 36 + 10 * std::sin(x / 23.0f) + 6 * std::sin(x / 9.0f + 1);
            if (y > hill) c = Mix(Rgb(180, 196, 226), Rgb(230, 236, 250), Fbm(x / 12.0f, y / 6.0f, 3, 41));
            float corner = std::min({std::hypot(x - x0, y - y0), std::hypot(x - x1, y - y0),
                                     std::hypot(x - x0, y - y1), std::hypot(x - x1, y - y1)});
            // The edges run from large to small, so frost is full near a corner and gone further
            // out. Noise shifts the distance first to make the border ragged.
            float frost = SmoothStep(44, 10, corner + 26 * (Fbm(x / 7.0f, y / 7.0f, 4, 43) - 0.5f));
            canvas.At(x, y) = Mix(c, Rgb(236, 244, 255), frost * 0.85f);
        }
    for (int i = 0; i < 70; ++i) {
        // Separate Hash channels place and size a flake. The vertical range ends at y = 196, which
        // keeps the flakes mostly above the snow line.
        float fx = x0 + 4 + Hash(i, 1, 77) * (x1 - x0 - 8), fy = y0 + 4 + Hash(i, 2, 77) * (y1 - y0 - 44);
        SoftDisc(canvas, fx, fy, 1.2f + 1.6f * Hash(i, 3, 77), Rgb(255, 255, 255, 0.9f));
    }
    // Mullions.
    const Color wood = Rgb(200, 180, 150);
    // Both bars are lit from one fixed point, so their tones match where they cross.
    FillShape(canvas, {x0, y0, x1, y1}, RoundedBox((x0 + x1) / 2 - 3, y0, (x0 + x1) / 2 + 3, y1, 1), Lit(wood, 100, 150));
    FillShape(canvas, {x0, y0, x1, y1}, RoundedBox(x0, (y0 + y1) / 2 - 3, x1, (y0 + y1) / 2 + 3, 1), Lit(wood, 100, 150));
    // Sill with a little snow-white cloth and a candle.
    FillShape(canvas, {x0 - 16, y1 + 8, x1 + 16, y1 + 22}, RoundedBox(x0 - 16, y1 + 9, x1 + 16, y1 + 20, 2), Lit(Rgb(150, 110, 70), 100, 250));
}

void PaintFireplace(Canvas& canvas) {
    const float x0 = 420, x1 = 604, top = 196, bottom = kFloorY + 6;
    // Stone surround.
    FillShape(canvas, {x0, top, x1, bottom}, RoundedBox(x0, top, x1, bottom, 3), [&](float x, float y) {
        // Odd rows shift by 14, half a stone, for a staggered bond. At 20 pixels from the left,
        // row 0 gives column 0 but row 1 gives (20 + 14) / 28, column 1. The mortar test must use
        // the same shift, or the joints would cut through stones.
        int row = int((y - top) / 18), col = int((x - x0 + (row % 2) * 14) / 28);
        float mortar = (std::fmod(y - top, 18.0f) < 2 || std::fmod(x - x0 + (row % 2) * 14, 28.0f) < 2) ? 0.6f : 1.0f;
        Color stone = Mix(Rgb(150, 120, 100), Rgb(190, 160, 130), Hash(col, row, 5));
        return Lit(Scale(stone, mortar * (0.85f + 0.15f * Fbm(x / 6, y / 6, 2, 8))), x, y);
    });
    // Mantel shelf.
    FillShape(canvas, {x0 - 16, top - 14, x1 + 16, top + 4}, RoundedBox(x0 - 14, top - 12, x1 + 14, top + 3, 2),
              [&](float x, float y) { return Lit(Mix(Rgb(90, 50, 26), Rgb(130, 76, 40), Fbm(x / 30, y / 3, 3, 4)), x, y + 60); });
    // Opening with the fire.
    const float ox0 = 454, ox1 = 570, oy0 = 250;
    // The shape runs 20 pixels past its fill bounds, so most of the rounding at the foot is cut
    // off and the arch shows at the top.
    FillShape(canvas, {ox0, oy0, ox1, bottom}, RoundedBox(ox0, oy0, ox1, bottom + 20, 26), Rgb(18, 8, 6));
    Glow(canvas, kFireX, kFireY + 26, 26, Rgb(255, 120, 30, 0.9f), 4);
    for (int i = 0; i < 9; ++i) {
        // With these insets a flame stays inside the opening: centres lie from 476 to 548 and
        // half-widths reach 17, against sides at 454 and 570.
        float fx = ox0 + 22 + (ox1 - ox0 - 44) * Hash(i, 0, 3), h = 30 + 36 * Hash(i, 1, 3);
        float w = 9 + 8 * Hash(i, 2, 3);
        FillShape(canvas, {fx - w, bottom - 14 - h, fx + w, bottom - 8}, Ellipse(fx, bottom - 14 - h * 0.5f, w, h * 0.55f),
                  [&](float, float y) {
                      // Runs from 0 near the base to 1 at the tip, where the alpha reaches zero,
                      // so flames blend into each other without a hard outline.
                      float t = Clamp01((bottom - 12 - y) / h);
                      return Mix(Rgb(255, 236, 150, 0.95f), Rgb(230, 70, 10, 0.0f), t);
                  }, 3);
    }
    // Logs.
    FillShape(canvas, {ox0 + 10, bottom - 22, ox1 - 10, bottom - 4}, Segment(ox0 + 20, bottom - 10, ox1 - 22, bottom - 16, 6), Rgb(60, 30, 14));
    // Stockings hung from the mantel.
    for (int i = 0; i < 3; ++i) {
        float sx = x0 + 32 + i * 62, sy = top + 4;
        Color red = i == 1 ? Rgb(30, 110, 50) : Rgb(180, 24, 30);
        // The ellipse sits 6 pixels right of the leg, which turns the foot to the right. The fill
        // bounds reach further on that side for it.
        Distance sock = Union(RoundedBox(sx - 11, sy + 8, sx + 11, sy + 52, 6), Ellipse(sx + 6, sy + 52, 17, 11));
        FillShape(canvas, {sx - 20, sy, sx + 26, sy + 66}, sock, [&](float x, float y) { return Lit(red, x, y); });
        FillShape(canvas, {sx - 14, sy, sx + 14, sy + 16}, RoundedBox(sx - 13, sy + 2, sx + 13, sy + 15, 4),
                  [&](float x, float y) { return Lit(Rgb(236, 230, 220), x, y); });
    }
    // Candles on the mantel, and a clock between them.
    for (float cx : {x0 + 8.0f, x1 - 8.0f}) {
        FillShape(canvas, {cx - 6, top - 48, cx + 6, top - 12}, RoundedBox(cx - 5, top - 46, cx + 5, top - 12, 1),
                  Lit(Rgb(240, 226, 200), cx, top));
        Glow(canvas, cx, top - 54, 4, Rgb(255, 200, 100), 6);
        FillShape(canvas, {cx - 3, top - 62, cx + 3, top - 46}, Ellipse(cx, top - 54, 2.5f, 6), Rgb(255, 240, 180));
    }
    const float clockX = (x0 + x1) / 2, clockY = top - 34;
    FillShape(canvas, {clockX - 26, clockY - 26, clockX + 26, top - 12}, RoundedBox(clockX - 24, clockY - 20, clockX + 24, top - 12, 10),
              Lit(Rgb(110, 64, 30), clockX, top));
    FillShape(canvas, {clockX - 16, clockY - 14, clockX + 16, clockY + 16}, Circle(clockX, clockY, 13), Rgb(236, 224, 196));
    FillShape(canvas, {clockX - 16, clockY - 14, clockX + 16, clockY + 16}, Segment(clockX, clockY, clockX, clockY - 10, 1.2f), Rgb(30, 20, 10));
    FillShape(canvas, {clockX - 16, clockY - 14, clockX + 16, clockY + 16}, Segment(clockX, clockY, clockX + 7, clockY + 3, 1.4f), Rgb(30, 20, 10));
}

void PaintPresents(Canvas& canvas) {
    // The bases lie at y = 384 to 386, below the wall line, so the boxes stand on the floor. Where
    // neighbours overlap, the later entry is in front.
    const struct { float x, y, w, h; Color box, ribbon; } presents[] = {
        {196, 344, 52, 40, Rgb(170, 30, 36), Rgb(240, 200, 90)},
        {244, 356, 44, 30, Rgb(40, 90, 160), Rgb(236, 236, 240)},
        {300, 336, 58, 50, Rgb(220, 190, 70), Rgb(170, 24, 30)},
        {352, 358, 38, 28, Rgb(36, 120, 60), Rgb(236, 60, 60)},
    };
    for (const auto& p : presents) {
        FillShape(canvas, {p.x, p.y, p.x + p.w, p.y + p.h}, RoundedBox(p.x, p.y, p.x + p.w, p.y + p.h, 2),
                  [&](float x, float y) { return Lit(Mix(p.box, Scale(p.box, 0.7f), (x - p.x) / p.w), x, y); });
        // The ribbon and bow are lit at the box's corner, not per pixel, so the crossing pieces
        // show no change of tone.
        FillShape(canvas, {p.x, p.y, p.x + p.w, p.y + p.h}, RoundedBox(p.x + p.w / 2 - 3, p.y, p.x + p.w / 2 + 3, p.y + p.h, 0), Lit(p.ribbon, p.x, p.y));
        FillShape(canvas, {p.x, p.y, p.x + p.w, p.y + p.h}, RoundedBox(p.x, p.y + p.h / 2 - 3, p.x + p.w, p.y + p.h / 2 + 3, 0), Lit(p.ribbon, p.x, p.y));
        FillShape(canvas, {p.x + p.w / 2 - 12, p.y - 10, p.x + p.w / 2 + 12, p.y + 2},
                  Union(Ellipse(p.x + p.w / 2 - 6, p.y - 3, 6, 4), Ellipse(p.x + p.w / 2 + 6, p.y - 3, 6, 4)), Lit(p.ribbon, p.x, p.y));
    }
}

}  // namespace

// All lengths derive from height and halfWidth, so the same tree works as a small icon or in the
// room. The seed varies the needle pattern.
void PaintTree(Canvas& canvas, float cx, float top, float bottom, float halfWidth, uint32_t seed) {
    const float height = bottom - top;
    // Trunk, then tiers of branches from the bottom up, each a little narrower.
    FillShape(canvas, {cx - halfWidth * 0.1f, bottom - height * 0.1f, cx + halfWidth * 0.1f, bottom},
              RoundedBox(cx - halfWidth * 0.08f, bottom - height * 0.1f, cx + halfWidth * 0.08f, bottom, 1), Rgb(70, 40, 20));
    const int tiers = 5;
    for (int i = 0; i < tiers; ++i) {
        float t0 = float(i) / tiers;
        // Tiers start 16% of the height apart but are 34% tall, so each overlaps the one below and
        // is painted over it.
        float tierBottom = bottom - height * (0.08f + 0.8f * t0);
        float tierTop = tierBottom - height * 0.34f;
        float w = halfWidth * (1.0f - 0.72f * t0);
        // The last tier would start at 72% and end at 106% of the height, above the tree, so its
        // tip is pinned just under the top.
        if (i == tiers - 1) tierTop = top + height * 0.06f;
        FillShape(canvas, {cx - w, tierTop, cx + w, tierBottom},
                  Triangle(cx, tierTop, cx - w, tierBottom, cx + w, tierBottom), [&](float x, float y) {
                      float needles = Fbm(x / (halfWidth * 0.06f), y / (halfWidth * 0.05f), 3, seed + uint32_t(i));
                      float side = Clamp01(0.5f + (x - cx) / (2 * w));
                      // Darker towards the lower edge of each tier, where the next one shades it.
                      float shade = 1.0f - 0.25f * Clamp01((y - tierTop) / (tierBottom - tierTop));
                      return Scale(Mix(Rgb(30, 92, 44), Rgb(12, 48, 24), side * 0.7f + needles * 0.5f), shade);
                  }, 1.2f);
    }
    // The star is centred over the tip of the last tier and can rise past top: in the room its
    // upper point is near y = 53 with top at 58. Callers need to leave space for it.
    const float starY = top + height * 0.05f, starR = halfWidth * 0.17f;
    Glow(canvas, cx, starY, starR * 0.6f, Rgb(255, 220, 120, 0.9f), 6);
    FillShape(canvas, {cx - starR, starY - starR, cx + starR, starY + starR}, Star(cx, starY, starR, starR * 0.42f, 5, 0),
              [&](float, float y) { return Mix(Rgb(255, 246, 190), Rgb(236, 170, 40), Clamp01((y - starY + starR) / (2 * starR))); });
}

void PaintName(Canvas& canvas, float cx, float cy, float maxWidth, float maxHeight) {
    const Font& font = GeneratorFonts().script;
    float size = FitTextSize(font, "Tindervale", maxWidth, maxHeight);
    Mask letters = RenderTextCentred(canvas.width, canvas.height, font, "Tindervale", size, cx, cy);
    // Outline and shadow sizes follow maxHeight, not the fitted text size, so they stay the same
    // when the width is what limits the letters. Below a height of 33 the style's argument stops
    // at 1.5.
    LetterStyle style = WarmGoldStyle(std::max(1.5f, maxHeight / 22));
    style.highlight = 0.7f;
    style.shadowBlur = maxHeight / 12, style.shadowDx = 1, style.shadowDy = maxHeight / 25;
    style.glowRadius = maxHeight / 5;
    style.glow = {1.0f, 0.75f, 0.35f, 0.35f};
    PaintLettering(canvas, letters, style);
}

Canvas RoomPicture(const Image& render) {
    // A render of another size, an empty one included, is not scaled; the painting takes its
    // place.
    if (render.width == kWidth && render.height == kHeight) return FromImage(render);
    return PaintRoom();
}

Canvas PaintRoom() {
    Canvas canvas(kWidth, kHeight, {0, 0, 0, 1});
    PaintWall(canvas);
    PaintFloor(canvas);
    PaintWindow(canvas);
    PaintFireplace(canvas);

    // The tree, with lights, baubles and a gold garland.
    const float treeX = 284, treeTop = 58, treeBottom = 366, treeHalf = 118;
    PaintTree(canvas, treeX, treeTop, treeBottom, treeHalf, 17);
    for (int g = 0; g < 4; ++g) {
        float y = treeTop + 90 + g * 58.0f, w = 30 + g * 24.0f;
        for (int s = 0; s <= 40; ++s) {
            float u = float(s) / 40.0f;
            // The sine makes the strand sag by 14 pixels and the last term lowers its right end by
            // 18, as if it wound round the tree.
            float x = treeX - w + 2 * w * u, yy = y + 14 * std::sin(u * 3.14159f) + u * 18;
            SoftDisc(canvas, x, yy, 2.4f, Rgb(240, 196, 80, 0.9f));
        }
    }
    const Color lights[5] = {Rgb(255, 80, 60), Rgb(255, 210, 90), Rgb(90, 160, 255), Rgb(110, 240, 120), Rgb(255, 120, 220)};
    for (int i = 0; i < 60; ++i) {
        float v = Hash(i, 0, 91), u = Hash(i, 1, 91) * 2 - 1;
        float y = treeTop + 40 + v * (treeBottom - treeTop - 80);
        // A straight cone stands in for the stepped tiers, and the 0.85 below keeps the ornaments
        // in from the edge. At y = 98 the half-width is about 35, so x strays at most 30 from the
        // trunk line.
        float halfAt = treeHalf * (0.2f + 0.75f * (y - treeTop) / (treeBottom - treeTop));
        float x = treeX + u * halfAt * 0.85f;
        const Color& c = lights[i % 5];
        // Every third ornament is a bauble, 20 of the 60. As 3 and 5 share no factor, both kinds
        // go through all five colours.
        if (i % 3 == 0) {
            // A bauble: a shiny ball with a highlight.
            float r = 5.5f + 2.5f * Hash(i, 2, 91);
            FillShape(canvas, {x - r, y - r, x + r, y + r}, Circle(x, y, r), [&](float px, float py) {
                // The highlight is centred up and to the left by 0.4 of the radius; squaring k
                // below tightens it.
                float k = Clamp01(1 - std::hypot(px - (x - r * 0.4f), py - (y - r * 0.4f)) / (r * 1.2f));
                return Mix(Scale(c, 0.55f), Rgb(255, 255, 255), k * k * 0.9f);
            });
        } else {
            Glow(canvas, x, y, 2.6f, c, 6);
            SoftDisc(canvas, x, y, 2.2f, Mix(c, Rgb(255, 255, 255), 0.6f));
        }
    }
    PaintPresents(canvas);
    // Garland of fir along the top of the wall, with red bows.
    for (int s = 0; s < 5; ++s) {
        float x0 = s * 128.0f, x1 = x0 + 128;
        for (int k = 0; k <= 48; ++k) {
            float u = float(k) / 48.0f, x = x0 + (x1 - x0) * u, y = 8 + 22 * std::sin(u * 3.14159f);
            // The discs are under 3 pixels apart with a radius of 7.5, so they merge into a
            // strand. Lighting them as if at y = 200 keeps the garland from being as dark as the
            // top of the wall.
            SoftDisc(canvas, x, y, 7.5f, Lit(Mix(Rgb(20, 70, 32), Rgb(40, 110, 50), Hash(k, s, 3)), x, 200));
        }
        SoftDisc(canvas, x0, 8, 8, Rgb(200, 30, 36));
    }
    // Comes last so that the darkening covers the finished scene.
    Vignette(canvas, 0.55f);
    return canvas;
}

}  // namespace content
