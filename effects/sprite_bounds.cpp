// The part of a sprite that can change a pixel. A particle quad is drawn over its whole
// square, but a sprite whose texels are transparent beyond a central patch (a flame, a
// candle's glow) adds nothing there: its quads are cut to the patch, and the rasterizer
// shades only that.
#include <algorithm>

#include "effects/effects.h"
#include "platform/platform.h"
#include "textures/textures.h"

namespace {

// Texels each side of the ones that show: what bilinear filtering of the first three mipmap
// levels spreads them by (a level's texels stand on whole pairs of the level above). A
// particle small enough to sample the levels below loses only the faint fringe they spread.
constexpr int kMargin = 4;

}  // namespace

bool ZeroAlphaChangesNothing(uint32_t blendSource, uint32_t blendDest) {
    constexpr uint32_t kSrcAlpha = 0x0302, kOne = 1, kOneMinusSrcAlpha = 0x0303;
    return blendSource == kSrcAlpha && (blendDest == kOne || blendDest == kOneMinusSrcAlpha);
}

SpriteBounds ShownPartOfSprite(const uint8_t* rgba, int32_t width, int32_t height, int32_t frames) {
    frames = std::max(frames, 1);
    const int32_t cell = width / frames;
    if (!rgba || cell < 1 || height < 1) return {};
    int32_t left = cell, right = -1, bottom = height, top = -1;  // within one frame, rows bottom first
    for (int32_t y = 0; y < height; ++y) {
        for (int32_t x = 0; x < cell * frames; ++x) {
            if (rgba[(size_t(y) * size_t(width) + size_t(x)) * 4 + 3] == 0) continue;
            left = std::min(left, x % cell);
            right = std::max(right, x % cell);
            bottom = std::min(bottom, y);
            top = std::max(top, y);
        }
    }
    if (right < 0) return {};  // nothing shows: the quads stay as they are
    SpriteBounds b;
    b.u0 = float(std::max(left - kMargin, 0)) / float(cell);
    b.u1 = float(std::min(right + 1 + kMargin, cell)) / float(cell);
    b.v0 = float(std::max(bottom - kMargin, 0)) / float(height);
    b.v1 = float(std::min(top + 1 + kMargin, height)) / float(height);
    return b;
}

SpriteBounds ShownPartOfSprite(uint32_t texture, int32_t frames) {
    if (!texture || GlTextureIsOpaque(texture)) return {};
    const std::optional<DecodedImage> image = ReadTextureImage(texture);
    if (!image) return {};
    return ShownPartOfSprite(image->pixels.get(), int32_t(image->width), int32_t(image->height), frames);
}
