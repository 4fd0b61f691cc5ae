#include <stdexcept>

#include "content/image.h"

namespace content {

namespace {

void Put16(std::vector<uint8_t>& out, uint32_t v) {
    out.push_back(uint8_t(v)), out.push_back(uint8_t(v >> 8));
}
void Put32(std::vector<uint8_t>& out, uint32_t v) { Put16(out, v & 0xffff), Put16(out, v >> 16); }

}  // namespace

std::vector<uint8_t> EncodeBmp(const Image& image) {
    if (image.width < 1 || image.height < 1 || image.width > 0x7fff || image.height > 0x7fff)
        throw std::invalid_argument("BMP size");
    const uint32_t stride = (uint32_t(image.width) * 3 + 3) & ~3u;
    const uint32_t pixelBytes = stride * uint32_t(image.height);
    const uint32_t headerBytes = 14 + 40;
    std::vector<uint8_t> out;
    out.reserve(headerBytes + pixelBytes);
    // File header.
    out.push_back('B'), out.push_back('M');
    Put32(out, headerBytes + pixelBytes);
    Put32(out, 0);
    Put32(out, headerBytes);
    // Information header: positive height means rows bottom first; no compression.
    Put32(out, 40);
    Put32(out, uint32_t(image.width));
    Put32(out, uint32_t(image.height));
    Put16(out, 1);
    Put16(out, 24);
    Put32(out, 0);
    Put32(out, pixelBytes);
    Put32(out, 2835), Put32(out, 2835);  // 72 dots per inch
    Put32(out, 0), Put32(out, 0);
    for (int y = image.height - 1; y >= 0; --y) {
        for (int x = 0; x < image.width; ++x) {
            const uint8_t* p = image.At(x, y);
            out.push_back(p[2]), out.push_back(p[1]), out.push_back(p[0]);
        }
        out.insert(out.end(), stride - uint32_t(image.width) * 3, 0);
    }
    return out;
}

void WriteBmp(const std::filesystem::path& path, const Image& image) {
    WriteFile(path, EncodeBmp(image));
}

}  // namespace content
