// Small, bounds-checked readers of the uncompressed TGA and BMP files the generator writes,
// enough to check its output independently of the saver's decoders.
#pragma once

#include <cstdint>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

namespace probe {

// The pixels are held as four bytes each whatever the file's depth; bitsPerPixel and descriptor
// keep what the header said.
struct Picture {
    int width = 0, height = 0, bitsPerPixel = 0;
    uint8_t descriptor = 0;
    std::vector<uint8_t> rgba;  // rows top first
    // The caller must keep x and y inside the picture. With width 4, pixel (1, 2) starts at byte
    // (2 * 4 + 1) * 4 = 36.
    const uint8_t* At(int x, int y) const { return &rgba[(size_t(y) * size_t(width) + size_t(x)) * 4]; }
};

// A file that cannot be opened gives an empty vector, the same as an empty file.
inline std::vector<uint8_t> ReadBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Starts at the highest byte and shifts down to the lowest, so 80 02 reads as 0x0280 = 640. n is
// at most 4, and the caller has checked the size beforehand.
inline uint32_t Le(const std::vector<uint8_t>& b, size_t at, int n) {
    uint32_t v = 0;
    for (int i = n - 1; i >= 0; --i) v = (v << 8) | b[at + size_t(i)];
    return v;
}

// Type 2 only, either row order; nullopt when the bytes do not hold the whole image.
inline std::optional<Picture> ReadTga(const std::vector<uint8_t>& b) {
    if (b.size() < 18 || b[1] != 0 || b[2] != 2) return std::nullopt;
    Picture p;
    p.width = int(Le(b, 12, 2)), p.height = int(Le(b, 14, 2)), p.bitsPerPixel = b[16], p.descriptor = b[17];
    if (p.bitsPerPixel != 24 && p.bitsPerPixel != 32) return std::nullopt;
    // b[0] is the length of an optional identification field that sits between the header and the
    // pixels.
    const size_t bpp = size_t(p.bitsPerPixel / 8), start = 18 + size_t(b[0]);
    // More bytes than needed are accepted, which is what lets a footer follow the pixels.
    if (b.size() < start + size_t(p.width) * size_t(p.height) * bpp) return std::nullopt;
    const bool topFirst = (p.descriptor & 0x20) != 0;
    p.rgba.resize(size_t(p.width) * size_t(p.height) * 4);
    for (int y = 0; y < p.height; ++y)
        for (int x = 0; x < p.width; ++x) {
            // Turns an output row into a file row. In a bottom-first file of 3 rows, output row 0
            // comes from file row 2.
            const int row = topFirst ? y : p.height - 1 - y;
            const uint8_t* s = &b[start + (size_t(row) * size_t(p.width) + size_t(x)) * bpp];
            uint8_t* d = &p.rgba[(size_t(y) * size_t(p.width) + size_t(x)) * 4];
            // The file holds blue, green, red. A 24-bit pixel has no alpha byte and is given 255.
            d[0] = s[2], d[1] = s[1], d[2] = s[0], d[3] = bpp == 4 ? s[3] : 255;
        }
    return p;
}

// Uncompressed 24-bit bitmaps with a 40-byte information header.
inline std::optional<Picture> ReadBmp(const std::vector<uint8_t>& b) {
    if (b.size() < 54 || b[0] != 'B' || b[1] != 'M' || Le(b, 14, 4) != 40) return std::nullopt;
    Picture p;
    p.width = int(Le(b, 18, 4)), p.height = int(Le(b, 22, 4)), p.bitsPerPixel = int(Le(b, 28, 2));
    // A negative height marks a top-first bitmap, so the sign test refuses that order and the loop
    // can assume bottom first.
    if (p.width <= 0 || p.height <= 0 || p.bitsPerPixel != 24 || Le(b, 30, 4) != 0) return std::nullopt;
    // Rows are padded to a multiple of 4: width 5 needs 15 bytes and takes (15 + 3) & ~3 = 16.
    const size_t stride = (size_t(p.width) * 3 + 3) & ~size_t(3), start = Le(b, 10, 4);
    if (b.size() < start + stride * size_t(p.height)) return std::nullopt;
    p.rgba.resize(size_t(p.width) * size_t(p.height) * 4);
    for (int y = 0; y < p.height; ++y)
        for (int x = 0; x < p.width; ++x) {
            const uint8_t* s = &b[start + size_t(p.height - 1 - y) * stride + size_t(x) * 3];
            uint8_t* d = &p.rgba[(size_t(y) * size_t(p.width) + size_t(x)) * 4];
            d[0] = s[2], d[1] = s[1], d[2] = s[0], d[3] = 255;
        }
    return p;
}

}  // namespace probe
