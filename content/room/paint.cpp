// Tileable noise, pixel access and sampling for the room's painted textures; the plain
// noise, clamps and steps come from the painting toolkit (content/paint.h).
#include <algorithm>

#include "content/room/room.h"

namespace content::room {

// Noise is drawn on a lattice whose indices wrap, so a texture painted from it meets itself at its
// edges, and TileFbm stacks several such layers. SetPixel and GetPixel convert between float
// colours and byte pixels, and Sample blends the four pixels nearest a point. TextureStore keeps
// each image and its bit depth in two maps under one name.
Rgb3 Hex(uint32_t rgb) {
    return {float((rgb >> 16) & 255) / 255.0f, float((rgb >> 8) & 255) / 255.0f, float(rgb & 255) / 255.0f};
}

namespace {
float Fade(float t) { return t * t * (3 - 2 * t); }
// The % operator keeps the sign of v, hence the second step: Wrap(-1, 8) goes -1, 7, 7. The period
// must not be 0.
int Wrap(int v, int period) { return ((v % period) + period) % period; }
}  // namespace

float TileNoise(float x, float y, int period, uint32_t seed) {
    int xi = int(std::floor(x)), yi = int(std::floor(y));
    float fx = Fade(x - float(xi)), fy = Fade(y - float(yi));
    // The last cell borrows its far corners from the first: with period 4, x = 3.5 blends columns
    // 3 and 0.
    int x0 = Wrap(xi, period), x1 = Wrap(xi + 1, period), y0 = Wrap(yi, period), y1 = Wrap(yi + 1, period);
    float a = Hash(x0, y0, seed), b = Hash(x1, y0, seed), c = Hash(x0, y1, seed), d = Hash(x1, y1, seed);
    return (a + (b - a) * fx) * (1 - fy) + (c + (d - c) * fx) * fy;
}

float TileFbm(float x, float y, int period, int octaves, uint32_t seed) {
    float sum = 0, amp = 0.5f, norm = 0;
    for (int i = 0; i < octaves; ++i) {
        sum += amp * TileNoise(x, y, period, seed + uint32_t(i) * 31u);
        norm += amp;
        // The period doubles with the coordinates, so each octave still closes at the same edge: 0
        // to 4 with period 4 becomes 0 to 8 with period 8.
        x *= 2, y *= 2, period *= 2, amp *= 0.5f;
    }
    // Dividing by the summed weights (0.875 for three octaves) keeps the range of a single layer;
    // octaves must be at least 1.
    return sum / norm;
}

void SetPixel(Image& im, int x, int y, Rgb3 c, float a) {
    uint8_t* p = im.At(x, y);
    p[0] = uint8_t(Clamp01(c.r) * 255.0f + 0.5f);
    p[1] = uint8_t(Clamp01(c.g) * 255.0f + 0.5f);
    p[2] = uint8_t(Clamp01(c.b) * 255.0f + 0.5f);
    p[3] = uint8_t(Clamp01(a) * 255.0f + 0.5f);
}

Rgb3 GetPixel(const Image& im, int x, int y) {
    const uint8_t* p = im.At(x, y);
    return {p[0] / 255.0f, p[1] / 255.0f, p[2] / 255.0f};
}

std::array<float, 4> Sample(const Image& im, float u, float v, bool wrap) {
    // v = 0 is the bottom row: the saver hands the rows to GL bottom first.
    float fx = u * float(im.width) - 0.5f, fy = (1.0f - v) * float(im.height) - 0.5f;
    // Pixel centres lie on whole numbers here, and u = 0 gives fx = -0.5. Rounding down yields x0
    // = -1 and tx = 0.5, where a plain cast would give 0 and a negative weight.
    int x0 = int(std::floor(fx)), y0 = int(std::floor(fy));
    float tx = fx - float(x0), ty = fy - float(y0);
    auto px = [&](int x, int y) {
        if (wrap) {
            x = Wrap(x, im.width), y = Wrap(y, im.height);
        } else {
            x = std::clamp(x, 0, im.width - 1), y = std::clamp(y, 0, im.height - 1);
        }
        return im.At(x, y);
    };
    const uint8_t *a = px(x0, y0), *b = px(x0 + 1, y0), *c = px(x0, y0 + 1), *d = px(x0 + 1, y0 + 1);
    std::array<float, 4> out;
    for (int i = 0; i < 4; ++i) {
        float top = a[i] + (b[i] - a[i]) * tx, bottom = c[i] + (d[i] - c[i]) * tx;
        out[i] = (top + (bottom - top) * ty) / 255.0f;
    }
    return out;
}

void TextureStore::Put(const std::string& name, Image image, int bitsPerPixel) {
    images[name] = std::move(image);
    bits[name] = bitsPerPixel;
}

const Image* TextureStore::Find(const std::string& name) const {
    auto it = images.find(name);
    return it == images.end() ? nullptr : &it->second;
}

}  // namespace content::room
