// Image buffers for the content generator and the writers that store them.
#pragma once

#include <cstdint>
#include <filesystem>
#include <vector>

namespace content {

// 8-bit RGBA pixels, rows top first.
struct Image {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> rgba;

    Image() = default;
    Image(int w, int h) : width(w), height(h), rgba(size_t(w) * size_t(h) * 4, 0) {}
    uint8_t* At(int x, int y) { return &rgba[(size_t(y) * size_t(width) + size_t(x)) * 4]; }
    const uint8_t* At(int x, int y) const { return &rgba[(size_t(y) * size_t(width) + size_t(x)) * 4]; }
};

// Uncompressed true-colour TGA (type 2), rows bottom first; 32 bits carry alpha
// (descriptor 8), 24 bits drop it. `withFooter` appends the 26-byte version 2 footer
// (no extension or developer area), as the loading-screen corner pictures carry it.
// The writers create the parent folders.
std::vector<uint8_t> EncodeTga(const Image& image, int bitsPerPixel, bool withFooter = false);
void WriteTga(const std::filesystem::path& path, const Image& image, int bitsPerPixel,
              bool withFooter = false);

// Uncompressed 24-bit Windows bitmap (BITMAPINFOHEADER, rows bottom first, padded to four
// bytes); alpha is dropped.
std::vector<uint8_t> EncodeBmp(const Image& image);
void WriteBmp(const std::filesystem::path& path, const Image& image);

// Baseline or progressive JPEG through libjpeg, 4:2:0, optimised Huffman tables; alpha is
// dropped. `quality` is libjpeg's 1..100 scale.
std::vector<uint8_t> EncodeJpeg(const Image& image, int quality, bool progressive);
void WriteJpeg(const std::filesystem::path& path, const Image& image, int quality,
               bool progressive);

// Writes bytes to a file, creating the parent folders; throws on failure.
void WriteFile(const std::filesystem::path& path, const std::vector<uint8_t>& bytes);

}  // namespace content
