// Uncompressed Windows bitmaps expanded to 24-bit RGB rows, bottom row first.
#include <bit>
#include <filesystem>
#include <fstream>
#include <new>
#include <vector>

#include "os/byte_reader.h"
#include "os/os.h"
#include "textures/textures.h"

namespace {

constexpr uint32_t kCoreHeaderSize = 12;  // the old header with 16-bit sizes
constexpr uint32_t kInfoHeaderSize = 40;
constexpr uint32_t kRgb = 0;
constexpr uint32_t kBitFields = 3;

// One colour channel of a 16- or 32-bit pixel, scaled to 8 bits.
struct Channel {
    uint32_t mask = 0;
    int shift = 0;
    uint32_t max = 0;

    // For the mask 0x7C00 the shift is 10 and max is 31. A zero mask leaves max at 0, which
    // Extract checks before dividing.
    explicit Channel(uint32_t m) : mask(m) {
        if (!mask) return;
        shift = std::countr_zero(mask);
        max = mask >> shift;
    }
    uint8_t Extract(uint32_t pixel) const {
        if (!max) return 0;
        // 64 bits wide because a mask may cover up to 32 bits, and the product with 255 would then
        // overflow.
        const uint64_t v = (pixel & mask) >> shift;
        // Adding half of max rounds to nearest: 16 of 31 gives (4080 + 15) / 31 = 132, and 31 of
        // 31 gives 255.
        return uint8_t((v * 255 + max / 2) / max);
    }
};

// What ReadLayout learns from the headers. Offsets count from the start of the file; the masks
// matter only at 16 and 32 bits, the palette only at 8 bits or fewer.
struct Layout {
    uint32_t pixelStart = 0;
    uint32_t width = 0, height = 0;
    bool topDown = false;
    uint32_t bits = 0;
    uint32_t compression = kRgb;
    uint32_t paletteStart = 0, paletteEntrySize = 4, paletteCount = 0;
    uint32_t masks[3] = {};  // red, green, blue
};

// Reads the header fields strictly in file order, as each read moves the reader on. It checks the
// header and limits the palette to the file, but leaves the pixel range to DecodeBmpBytes.
bool ReadLayout(std::span<const uint8_t> b, Layout& l) {
    os::ByteReader r(b);
    if (r.U8() != 'B' || r.U8() != 'M') return false;
    r.Skip(8);  // file size, reserved
    l.pixelStart = r.U32();
    const uint32_t infoSize = r.U32();
    // Failed() is tested first: once 18 bytes have been read, the subtraction of 14 can't wrap.
    if (r.Failed() || infoSize < kCoreHeaderSize || infoSize > b.size() - 14) return false;
    uint32_t colorsUsed = 0;
    if (infoSize == kCoreHeaderSize) {
        l.width = r.U16();
        l.height = r.U16();
        r.Skip(2);  // planes
        l.bits = r.U16();
        l.paletteEntrySize = 3;
    } else if (infoSize >= kInfoHeaderSize) {
        const int32_t width = r.I32();
        const int32_t height = r.I32();
        if (width <= 0 || height == 0) return false;
        l.width = uint32_t(width);
        l.topDown = height < 0;
        // A negative height marks a top-down file. Negating it as unsigned also works for the
        // lowest int32_t, which gives 2147483648 where a signed negation would overflow.
        l.height = l.topDown ? uint32_t(0) - uint32_t(height) : uint32_t(height);
        r.Skip(2);  // planes
        l.bits = r.U16();
        l.compression = r.U32();
        r.Skip(12);  // image size, resolution
        colorsUsed = r.U32();
    } else {
        return false;
    }
    if (r.Failed()) return false;
    if (l.width == 0 || l.height == 0) return false;

    l.paletteStart = 14 + infoSize;
    if (l.compression == kBitFields) {
        if (l.bits != 16 && l.bits != 32) return false;
        // The masks follow the 40-byte header, or sit in the same place inside newer ones.
        const size_t maskAt = 14 + kInfoHeaderSize;
        // Here the three 4-byte masks lie between the header and whatever follows it.
        if (infoSize == kInfoHeaderSize) l.paletteStart += 12;
        if (infoSize < kInfoHeaderSize || !r.Seek(maskAt)) return false;
        for (uint32_t& mask : l.masks) mask = r.U32();
        if (r.Failed()) return false;
    } else if (l.compression != kRgb) {
        return false;  // run-length and embedded JPEG/PNG bitmaps
    } else if (l.bits == 16) {
        // Without explicit masks, 16-bit pixels are 5-5-5 with the top bit unused.
        l.masks[0] = 0x7C00, l.masks[1] = 0x03E0, l.masks[2] = 0x001F;
    } else if (l.bits == 32) {
        l.masks[0] = 0xFF0000, l.masks[1] = 0xFF00, l.masks[2] = 0xFF;
    }

    switch (l.bits) {
    case 1:
    case 4:
    case 8: {
        const uint32_t full = 1u << l.bits;
        // Zero means a full palette, and a larger count is cut to one, so at most 256 entries
        // reach the decoder's table.
        l.paletteCount = colorsUsed > 0 && colorsUsed < full ? colorsUsed : full;
        // Only entries that are actually in the file are used; other indices read as black.
        const size_t room = l.paletteStart <= b.size() ? (b.size() - l.paletteStart) / l.paletteEntrySize : 0;
        if (room < l.paletteCount) l.paletteCount = uint32_t(room);
        break;
    }
    case 16:
    case 24:
    case 32:
        break;
    default:
        return false;
    }
    return true;
}

}  // namespace

std::optional<DecodedImage> DecodeBmpBytes(std::span<const uint8_t> b) {
    Layout l;
    if (!ReadLayout(b, l)) return std::nullopt;
    const uint32_t pixelStart = l.pixelStart;
    // Rows are padded to 4 bytes: 3 pixels of 24 bits give (72 + 31) / 32 * 4 = 12. Width and
    // depth are nonzero here, so the stride is at least 4 and can divide below.
    const uint64_t stride = (uint64_t(l.width) * l.bits + 31) / 32 * 4;
    // Dividing the room left by the stride avoids a product that could overflow. Once this passes,
    // each row, padding included, lies inside the file.
    if (pixelStart > b.size() || (b.size() - pixelStart) / stride < l.height) return std::nullopt;

    DecodedImage image;
    image.components = 3;
    image.width = l.width;
    image.height = l.height;
    // The output can be far larger than the file, as a 1-bit pixel grows to 3 bytes, so a failed
    // allocation is reported as a failed decode.
    image.pixels.reset(new (std::nothrow) uint8_t[size_t(l.width) * l.height * 3]);
    if (!image.pixels) return std::nullopt;

    uint8_t palette[256][3] = {};
    for (uint32_t i = 0; i < l.paletteCount; ++i) {
        const uint8_t* e = &b[l.paletteStart + size_t(i) * l.paletteEntrySize];  // B, G, R[, 0]
        palette[i][0] = e[2], palette[i][1] = e[1], palette[i][2] = e[0];
    }
    const Channel red(l.masks[0]), green(l.masks[1]), blue(l.masks[2]);

    for (uint32_t y = 0; y < l.height; ++y) {
        // Output is bottom row first, the usual file order. A top-down file of 3 rows is read as
        // rows 2, 1, 0.
        const uint32_t fileRow = l.topDown ? l.height - 1 - y : y;
        const uint8_t* row = &b[pixelStart + size_t(fileRow) * stride];
        uint8_t* out = image.pixels.get() + size_t(y) * l.width * 3;
        for (uint32_t x = 0; x < l.width; ++x, out += 3) {
            switch (l.bits) {
            case 1:
            case 4:
            case 8: {
                const size_t bit = size_t(x) * l.bits;
                // The leftmost pixel sits in the highest bits. At 4 bits, x = 0 shifts by 4 and x
                // = 1 by 0; at 1 bit, x = 10 takes byte 1 shifted by 5.
                const uint32_t index = (row[bit / 8] >> (8 - l.bits - bit % 8)) & ((1u << l.bits) - 1);
                const uint8_t* c = palette[index];  // indices past the palette stay black
                out[0] = c[0], out[1] = c[1], out[2] = c[2];
                break;
            }
            case 24: {
                const uint8_t* p = row + size_t(x) * 3;
                out[0] = p[2], out[1] = p[1], out[2] = p[0];
                break;
            }
            default: {
                os::ByteReader pixel(row + size_t(x) * (l.bits / 8), l.bits / 8);
                const uint32_t v = l.bits == 16 ? pixel.U16() : pixel.U32();
                out[0] = red.Extract(v), out[1] = green.Extract(v), out[2] = blue.Extract(v);
                break;
            }
            }
        }
    }
    return image;
}

// Every failure, from a missing file to an unsupported format, ends in the same message box and an
// empty result.
std::optional<DecodedImage> ReadBmpFile(const std::string& path) {
    std::optional<DecodedImage> image;
    std::error_code error;
    // The error_code overloads report file system failures through `error` instead of throwing.
    if (std::filesystem::is_regular_file(path, error)) {
        std::ifstream in(path, std::ios::binary);
        const uintmax_t size = std::filesystem::file_size(path, error);
        std::vector<uint8_t> bytes;
        if (in && !error && size < uintmax_t(UINT32_MAX)) {
            try {
                bytes.resize(size_t(size));
            } catch (const std::bad_alloc&) {
                // An empty vector no longer matches the file size, so the check below skips both
                // the read and the decode.
                bytes.clear();
            }
            if (bytes.size() == size && in.read(reinterpret_cast<char*>(bytes.data()), std::streamsize(size))) {
                image = DecodeBmpBytes(bytes);
            }
        }
    }
    if (!image) os::ShowMessageBox("Unable to read bitmap " + path, "Error");
    return image;
}
