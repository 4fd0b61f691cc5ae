// A bitmap as the resource compiler stores it is the file without its 14-byte file header;
// the header is rebuilt here, its pixel offset counted from the headers and colour table.
#include "os/byte_reader.h"
#include "os/os.h"

namespace os {

namespace {

constexpr uint32_t kFileHeaderSize = 14;
constexpr uint32_t kCoreHeaderSize = 12;
constexpr uint32_t kInfoHeaderSize = 40;
constexpr uint32_t kBitFields = 3;
constexpr uint32_t kAlphaBitFields = 6;

void PutU16(std::vector<uint8_t>& out, uint32_t v) {
    out.push_back(uint8_t(v));
    out.push_back(uint8_t(v >> 8));
}

void PutU32(std::vector<uint8_t>& out, uint32_t v) {
    PutU16(out, v & 0xFFFF);
    PutU16(out, v >> 16);
}

}  // namespace

std::vector<uint8_t> BitmapFileFromDib(std::span<const uint8_t> dib) {
    ByteReader r(dib);
    const uint32_t headerSize = r.U32();
    uint64_t tableSize = 0;  // colour table, and the masks that follow a 40-byte header
    if (headerSize == kCoreHeaderSize) {
        r.Skip(6);  // width, height, planes
        const uint16_t bits = r.U16();
        if (bits <= 8) tableSize = (uint64_t(1) << bits) * 3;
    } else if (headerSize >= kInfoHeaderSize) {
        r.Skip(10);  // width, height, planes
        const uint16_t bits = r.U16();
        const uint32_t compression = r.U32();
        r.Skip(12);  // image size, resolution
        const uint32_t colorsUsed = r.U32();
        const uint64_t entries = colorsUsed ? colorsUsed : bits <= 8 ? uint64_t(1) << bits : 0;
        tableSize = entries * 4;
        if (headerSize == kInfoHeaderSize && compression == kBitFields) tableSize += 12;
        if (headerSize == kInfoHeaderSize && compression == kAlphaBitFields) tableSize += 16;
    } else {
        return {};
    }
    if (r.Failed()) return {};
    const uint64_t pixelStart = kFileHeaderSize + uint64_t(headerSize) + tableSize;
    if (pixelStart > kFileHeaderSize + uint64_t(dib.size()) || dib.size() > UINT32_MAX - kFileHeaderSize) return {};

    std::vector<uint8_t> file;
    file.reserve(kFileHeaderSize + dib.size());
    file.push_back('B');
    file.push_back('M');
    PutU32(file, uint32_t(kFileHeaderSize + dib.size()));
    PutU32(file, 0);  // reserved
    PutU32(file, uint32_t(pixelStart));
    file.insert(file.end(), dib.begin(), dib.end());
    return file;
}

}  // namespace os
