/*
 * Builds the bytes of a 24-bit bitmap in memory from an RGBA image and hands them to WriteFile, so
 * an image of a rejected size throws before the disk is touched.
 */
#include <stdexcept>

#include "content/image.h"
#include "os/byte_writer.h"

namespace content {

std::vector<uint8_t> EncodeBmp(const Image& image) {
    // The upper limit also keeps the 32-bit sums below from wrapping: 32767 × 32767 gives a stride
    // of 98304 and about 3.2 billion pixel bytes.
    if (image.width < 1 || image.height < 1 || image.width > 0x7fff || image.height > 0x7fff)
        throw std::invalid_argument("BMP size");
    // Rounds the row up to a multiple of four: width 154 needs 462 bytes and gets 464, so two zero
    // bytes end each row.
    const uint32_t stride = (uint32_t(image.width) * 3 + 3) & ~3u;
    const uint32_t pixelBytes = stride * uint32_t(image.height);
    const uint32_t headerBytes = 14 + 40;
    os::ByteWriter w;
    std::vector<uint8_t>& out = w.bytes;
    out.reserve(headerBytes + pixelBytes);
    // File header.
    out.push_back('B'), out.push_back('M');
    w.U32(headerBytes + pixelBytes);
    w.U32(0);
    w.U32(headerBytes);
    // Information header: positive height means rows bottom first; no compression.
    w.U32(40);
    w.U32(uint32_t(image.width));
    w.U32(uint32_t(image.height));
    w.U16(1);
    w.U16(24);
    w.U32(0);
    w.U32(pixelBytes);
    w.U32(2835), w.U32(2835);  // 72 dots per inch
    w.U32(0), w.U32(0);
    for (int y = image.height - 1; y >= 0; --y) {
        for (int x = 0; x < image.width; ++x) {
            const uint8_t* p = image.At(x, y);
            out.push_back(p[2]), out.push_back(p[1]), out.push_back(p[0]);
        }
        out.insert(out.end(), stride - uint32_t(image.width) * 3, 0);
    }
    return std::move(w.bytes);
}

void WriteBmp(const std::filesystem::path& path, const Image& image) {
    WriteFile(path, EncodeBmp(image));
}

}  // namespace content
