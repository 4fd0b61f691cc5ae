/*
 * Turns an image into an uncompressed true-colour TGA, in memory or on disk. EncodeTga checks the
 * depth and size, fills the 18-byte header, then appends the pixels and the optional footer.
 * WriteTga encodes before it calls WriteFile, so bad arguments throw before the path is used.
 */
#include <stdexcept>

#include "content/image.h"

namespace content {

std::vector<uint8_t> EncodeTga(const Image& image, int bitsPerPixel, bool withFooter) {
    if (bitsPerPixel != 24 && bitsPerPixel != 32) throw std::invalid_argument("TGA depth");
    if (image.width < 1 || image.height < 1 || image.width > 0xffff || image.height > 0xffff)
        throw std::invalid_argument("TGA size");
    const int bytesPerPixel = bitsPerPixel / 8;
    std::vector<uint8_t> out(18, 0);
    out[2] = 2;
    // Low byte first: a width of 640 (0x0280) is stored as 0x80, 0x02.
    out[12] = uint8_t(image.width), out[13] = uint8_t(image.width >> 8);
    out[14] = uint8_t(image.height), out[15] = uint8_t(image.height >> 8);
    out[16] = uint8_t(bitsPerPixel);
    out[17] = bitsPerPixel == 32 ? 8 : 0;  // alpha bits; origin bottom left
    out.reserve(out.size() + size_t(image.width) * image.height * bytesPerPixel);
    // The bottom row goes first, to match the origin set in the header.
    for (int y = image.height - 1; y >= 0; --y) {
        for (int x = 0; x < image.width; ++x) {
            const uint8_t* p = image.At(x, y);
            // TGA stores blue, green, red.
            out.push_back(p[2]);
            out.push_back(p[1]);
            out.push_back(p[0]);
            if (bytesPerPixel == 4) out.push_back(p[3]);
        }
    }
    if (withFooter) {
        // Extension and developer area offsets (none), then the signature with its zero.
        static const char kSignature[] = "TRUEVISION-XFILE.";
        out.insert(out.end(), 8, 0);
        // sizeof counts the closing zero, so 18 bytes follow the 8 offsets' bytes.
        out.insert(out.end(), kSignature, kSignature + sizeof kSignature);
    }
    return out;
}

void WriteTga(const std::filesystem::path& path, const Image& image, int bitsPerPixel,
              bool withFooter) {
    WriteFile(path, EncodeTga(image, bitsPerPixel, withFooter));
}

}  // namespace content
