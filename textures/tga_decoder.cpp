#include <algorithm>
#include <cstring>
#include <new>

#include "archive/archive.h"
#include "os/byte_reader.h"
#include "textures/textures.h"

namespace {

constexpr size_t kHeaderSize = 18;
constexpr uint8_t kRunLengthType = 10;

uint16_t ReadU16(const uint8_t* p) { return os::ByteReader(p, 2).U16(); }

std::optional<DecodedImage> NewImage(uint32_t width, uint32_t height, uint32_t components) {
    // At most 65535 x 65535 x 4 bytes, which a 64-bit size_t always holds.
    const size_t bytes = size_t(width) * height * components;
    DecodedImage image;
    image.components = components;
    image.width = width;
    image.height = height;
    image.pixels.reset(new (std::nothrow) uint8_t[bytes]);
    if (!image.pixels) return std::nullopt;
    return image;
}

uint32_t SwapRedBlue32(uint32_t v) { return (v & 0xFF00FF00u) | ((v >> 16) & 0xFFu) | ((v & 0xFFu) << 16); }

// B, G, R[, A] file pixels become R, G, B[, A].
void SwapRedBlue(const uint8_t* src, uint8_t* dst, size_t pixels, size_t bytesPerPixel) {
    if (bytesPerPixel == 4) {
        // Fixed blocks of eight let the compiler turn the loop into vector code.
        size_t i = 0;
        for (; i + 8 <= pixels; i += 8) {
            uint32_t block[8];
            std::memcpy(block, src + i * 4, sizeof block);
            for (uint32_t& v : block) v = SwapRedBlue32(v);
            std::memcpy(dst + i * 4, block, sizeof block);
        }
        for (; i < pixels; ++i) {
            uint32_t v;
            std::memcpy(&v, src + i * 4, 4);
            v = SwapRedBlue32(v);
            std::memcpy(dst + i * 4, &v, 4);
        }
        return;
    }
    for (size_t i = 0; i < pixels; ++i, src += 3, dst += 3) {
        dst[0] = src[2];
        dst[1] = src[1];
        dst[2] = src[0];
    }
}

bool DecodeRunLength(std::span<const uint8_t> data, DecodedImage& image) {
    const size_t bpp = image.components;
    const size_t total = size_t(image.width) * image.height;
    uint8_t* out = image.pixels.get();
    size_t written = 0, pos = 0;
    while (written < total) {
        if (pos >= data.size()) return false;
        const uint8_t packet = data[pos++];
        // A packet that runs past the last pixel is cut there; its excess is never read.
        const size_t count = std::min<size_t>((packet & 0x7F) + 1, total - written);
        if (packet >= 128) {
            if (data.size() - pos < bpp) return false;
            uint8_t pixel[4];
            SwapRedBlue(data.data() + pos, pixel, 1, bpp);
            pos += bpp;
            for (size_t i = 0; i < count; ++i, out += bpp) std::memcpy(out, pixel, bpp);
        } else {
            if ((data.size() - pos) / bpp < count) return false;
            SwapRedBlue(data.data() + pos, out, count, bpp);
            pos += count * bpp;
            out += count * bpp;
        }
        written += count;
    }
    return true;
}

}  // namespace

std::optional<DecodedImage> DecodeTgaBytes(std::span<const uint8_t> bytes) {
    if (bytes.size() < kHeaderSize) return std::nullopt;
    const uint8_t* h = bytes.data();
    const size_t pixelStart = kHeaderSize + h[0];
    const uint8_t imageType = h[2];
    const uint32_t width = ReadU16(h + 12);
    const uint32_t height = ReadU16(h + 14);
    const uint32_t bits = h[16];
    // An image without pixels cannot become a texture.
    if (width == 0 || height == 0 || pixelStart > bytes.size()) return std::nullopt;
    const std::span<const uint8_t> data = bytes.subspan(pixelStart);
    const size_t pixels = size_t(width) * height;

    if (imageType == kRunLengthType) {
        if (bits != 24 && bits != 32) return std::nullopt;
        // Every packet costs a header byte and a pixel and yields at most 128 pixels, so a
        // short file cannot make us allocate for a huge claimed size.
        if (pixels / 128 > data.size() / (1 + bits / 8)) return std::nullopt;
        auto image = NewImage(width, height, bits / 8);
        if (!image || !DecodeRunLength(data, *image)) return std::nullopt;
        return image;
    }

    if (bits == 16) {
        if (data.size() / 2 < pixels) return std::nullopt;
        auto image = NewImage(width, height, 3);
        if (!image) return std::nullopt;
        uint8_t* out = image->pixels.get();
        for (size_t i = 0; i < pixels; ++i, out += 3) {
            const uint32_t v = ReadU16(data.data() + i * 2);  // x RRRRR GGGGG BBBBB
            out[0] = uint8_t((v >> 7) & 0xF8);
            out[1] = uint8_t((v >> 2) & 0xF8);
            out[2] = uint8_t((v << 3) & 0xF8);
        }
        return image;
    }
    if (bits == 24 || bits == 32) {
        const size_t bpp = bits / 8;
        if (data.size() / bpp < pixels) return std::nullopt;
        auto image = NewImage(width, height, uint32_t(bpp));
        if (!image) return std::nullopt;
        SwapRedBlue(data.data(), image->pixels.get(), pixels, bpp);
        return image;
    }
    return std::nullopt;  // grey and colour-mapped images
}

std::optional<DecodedImage> DecodeTga(std::string_view assetName, int32_t resourceId) {
    if (resourceId != -1) {
        const ResourceBlob blob = FindResourceBlob("CUSTOMDATA", resourceId);
        if (!blob.data) return std::nullopt;
        return DecodeTgaBytes({blob.data, blob.size});
    }
    const AssetBytes asset = GetAsset(assetName);
    if (!asset) return std::nullopt;
    return DecodeTgaBytes({asset.data.get(), asset.size});
}
