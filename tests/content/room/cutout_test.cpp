// Cut-out outlines: every texel that can show stays inside, and the cards cut to them keep
// the quad's facing.
#include <gtest/gtest.h>

#include "content/room/room.h"

namespace {

using namespace content::room;
using content::Image;

// Twice the signed area of the triangle o, a, b: positive when the path turns left. (0,0), (1,0),
// (0,1) gives 1, and swapping the last two gives -1.
float Turn(std::array<float, 2> o, std::array<float, 2> a, std::array<float, 2> b) {
    return (a[0] - o[0]) * (b[1] - o[1]) - (a[1] - o[1]) * (b[0] - o[0]);
}

// Sums the signed triangles from the origin to each edge, so the result is positive for
// counter-clockwise corners. The unit square sums to 2 and gives 1.
float Area(const Outline& outline) {
    float twice = 0;
    for (size_t i = 0; i < outline.size(); ++i) twice += Turn({0, 0}, outline[i], outline[(i + 1) % outline.size()]);
    return twice / 2;
}

// Holds for convex, counter-clockwise outlines, where an inside point is to the left of every
// edge. The small negative limit keeps points lying on an edge from failing through rounding.
bool Inside(const Outline& outline, std::array<float, 2> p) {
    for (size_t i = 0; i < outline.size(); ++i) {
        if (Turn(outline[i], outline[(i + 1) % outline.size()], p) < -1e-5f) return false;
    }
    return true;
}

Image Blank(int w, int h) { return Image(w, h); }

void Show(Image& image, int x, int y) { image.At(x, y)[3] = 255; }

// Five rows of five texels, each moved two to the right of the row above: row 1 covers columns 2
// to 6 and row 5 covers 10 to 14. A slanted outline fits this much closer than an upright box.
Image Blob() {
    Image image = Blank(16, 8);
    for (int y = 1; y < 6; ++y)
        for (int x = 2 * y; x < 2 * y + 5; ++x) Show(image, x, y);
    return image;
}

Image LoneTexel() {
    // In the top right corner the grown texel is cut off by the square on two sides. What remains
    // is 0.25 x 0.25 = 0.0625, well within the 0.15 allowed.
    Image image = Blank(8, 8);
    image.At(7, 0)[3] = 1;  // the faintest alpha still passes the saver's alpha test
    return image;
}

Image Opaque() {
    Image image = Blank(4, 4);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x) Show(image, x, y);
    return image;
}

TEST(OpaqueOutline, HoldsEveryTexelThatCanShowWithinTheSquare) {
    struct Case {
        const char* name;
        Image image;
        // The same picture appears with 4 and with 6 corners; the extra corners have to pay off,
        // so the area allowed is smaller.
        size_t maxCorners;
        float maxArea;  // of the unit square's 1
    };
    const Image branch = PaintFirBranch();
    const Case cases[] = {
        {"fir branch", branch, 4, 0.67f},
        {"fir branch", branch, 6, 0.56f},
        {"blob", Blob(), 4, 0.83f},
        {"blob", Blob(), 6, 0.8f},
        {"lone texel", LoneTexel(), 4, 0.15f},
        {"opaque", Opaque(), 4, 1.0f},
        {"transparent", Blank(4, 4), 6, 1.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.name) + ", corners " + std::to_string(c.maxCorners));
        const Outline outline = OpaqueOutline(c.image, c.maxCorners);
        // Applies to the fully transparent picture too: with nothing to enclose, the result must
        // still be a proper polygon.
        ASSERT_GE(outline.size(), 3u);
        EXPECT_LE(outline.size(), c.maxCorners);
        for (size_t i = 0; i < outline.size(); ++i) {
            const auto& p = outline[i];
            EXPECT_TRUE(p[0] >= 0 && p[0] <= 1 && p[1] >= 0 && p[1] <= 1) << p[0] << ", " << p[1];
            // Strictly above zero, so repeated corners and three corners in a line fail as well.
            EXPECT_GT(Turn(p, outline[(i + 1) % outline.size()], outline[(i + 2) % outline.size()]), 0)
                << "convex, counter-clockwise";
        }
        EXPECT_LE(Area(outline), c.maxArea);
        const float w = float(c.image.width), h = float(c.image.height);
        for (int y = 0; y < c.image.height; ++y) {
            for (int x = 0; x < c.image.width; ++x) {
                // Alpha 1 is enough to be checked. For column 2 of 16, the grown texel reaches
                // from u = 1/16 to 4/16. Testing its four corners is sufficient, since a convex
                // outline that holds them holds everything between.
                if (c.image.At(x, y)[3] == 0) continue;
                // the texel grown by a texel, clamped to the square; rows top first
                for (float u : {float(x - 1) / w, float(x + 2) / w}) {
                    for (float v : {1 - float(y - 1) / h, 1 - float(y + 2) / h}) {
                        ASSERT_TRUE(Inside(outline, {std::clamp(u, 0.0f, 1.0f), std::clamp(v, 0.0f, 1.0f)}))
                            << "texel " << x << ", " << y;
                    }
                }
            }
        }
    }
}

TEST(CutQuad, MapsTheTextureAsTheWholeQuadAndFacesTheSameWay) {
    const Outline outline = OpaqueOutline(PaintFirBranch(), 6);
    Mesh cut, whole;
    // The edges differ in length and du is off the axes, so swapped or mixed-up edges move the
    // corners.
    const V3 p0{5, 1, 2}, du{20, 0, 4}, dv{0, 7, 0};
    AddCutQuad(cut, Frame{}, p0, du, dv, 3, outline);
    AddQuad(whole, Frame{}, p0, du, dv, 3, Rect(0, 0, 1, 1));
    // A polygon of n corners splits into n - 2 triangles, so six corners give four.
    ASSERT_EQ(cut.TriangleCount(), outline.size() - 2);
    const V3 facing = Cross(du, dv);
    for (size_t t = 0; t < cut.TriangleCount(); ++t) {
        const Corner* c = &cut.corners[t * 3];
        // The winding of each triangle must agree with du x dv, or the card would show its back.
        EXPECT_GT(Dot(Cross(c[1].p - c[0].p, c[2].p - c[0].p), facing), 0);
        EXPECT_EQ(cut.material[t], 3);
        for (int k = 0; k < 3; ++k) {
            // The texture coordinates double as the position on the quad: u = 0.5, v = 1 lies at
            // (5 + 10, 1 + 7, 2 + 2) = (15, 8, 4). A corner moved without its coordinates would
            // slide the texture.
            const V3 expected = p0 + du * c[k].u + dv * c[k].v;
            EXPECT_NEAR(Length(c[k].p - expected), 0, 1e-4f);
            EXPECT_NEAR(Dot(c[k].n, whole.corners[0].n), 1, 1e-6f);
        }
    }
}

}  // namespace
