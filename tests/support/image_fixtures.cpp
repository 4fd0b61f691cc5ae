/*
 * Builds image files in memory for decoder tests, and gives them guarded memory and temporary
 * folders to be read from. The TGA and BMP builders write their headers field by field through the
 * little-endian helpers and do not check that the fields agree, so a test can describe a malformed
 * file; JPEGs come from libjpeg. GuardedBytes and TempDir own what they create and release it in
 * their destructors.
 */
#include "tests/support/image_fixtures.h"

#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <stdexcept>

#include <jpeglib.h>

namespace fixtures {

namespace {

// Low byte first: 0x1234 is stored as 34 12. Bits above the sixteenth are dropped.
void Put16(Bytes& b, uint32_t v) {
    b.push_back(uint8_t(v));
    b.push_back(uint8_t(v >> 8));
}
void Put32(Bytes& b, uint32_t v) {
    Put16(b, v & 0xFFFF);
    Put16(b, v >> 16);
}

}  // namespace

Bytes Tga(uint8_t imageType, uint16_t width, uint16_t height, uint8_t bits, const Bytes& pixels,
          uint8_t idLength) {
    Bytes b = {idLength, 0, imageType, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    Put16(b, width);
    Put16(b, height);
    b.push_back(bits);
    // The descriptor byte: eight alpha bits for 32-bit pixels, and the origin bits clear, which
    // means the bottom row comes first.
    b.push_back(bits == 32 ? 8 : 0);
    b.insert(b.end(), idLength, 0xEE);
    b.insert(b.end(), pixels.begin(), pixels.end());
    return b;
}

Bytes SolidTga(uint16_t width, uint16_t height, uint8_t bits, std::vector<uint8_t> rgba) {
    Bytes pixels;
    for (int i = 0; i < width * height; ++i) {
        // The file holds blue, green, red. The fourth value is read only at 32 bits, so three are
        // enough for 24.
        pixels.insert(pixels.end(), {rgba[2], rgba[1], rgba[0]});
        if (bits == 32) pixels.push_back(rgba[3]);
    }
    return Tga(2, width, height, bits, pixels);
}

Bytes EncodeJpeg(int width, int height, int components, const Bytes& pixels, bool progressive) {
    jpeg_compress_struct info{};
    jpeg_error_mgr errors{};
    info.err = jpeg_std_error(&errors);
    jpeg_create_compress(&info);
    unsigned char* out = nullptr;
    unsigned long outSize = 0;
    // As `out` is null, libjpeg allocates the buffer and enlarges it as needed; it is the caller's
    // to free.
    jpeg_mem_dest(&info, &out, &outSize);
    info.image_width = JDIMENSION(width);
    info.image_height = JDIMENSION(height);
    info.input_components = components;
    info.in_color_space = components == 1 ? JCS_GRAYSCALE : JCS_RGB;
    jpeg_set_defaults(&info);
    jpeg_set_quality(&info, 95, TRUE);
    if (progressive) jpeg_simple_progression(&info);
    jpeg_start_compress(&info, TRUE);
    // jpeg_write_scanlines advances next_scanline, which both ends the loop and picks the next
    // row.
    while (info.next_scanline < info.image_height) {
        JSAMPROW row = const_cast<uint8_t*>(pixels.data()) + size_t(info.next_scanline) * width * components;
        jpeg_write_scanlines(&info, &row, 1);
    }
    jpeg_finish_compress(&info);
    // Copied only after jpeg_finish_compress, which flushes the last bytes and sets the final
    // pointer and size.
    Bytes result(out, out + outSize);
    jpeg_destroy_compress(&info);
    std::free(out);
    return result;
}

Bytes Bmp(const BmpSpec& s) {
    // A width the reader must reject still gets rows as given, not gigabytes of padding.
    const uint32_t stride = (uint32_t(std::max(s.width, 0)) * s.bits + 31) / 32 * 4;
    // With a 40-byte header the masks follow it and need 12 bytes more; in a larger header they
    // lie inside infoSize.
    const bool separateMasks = s.compression == 3 && s.infoSize == 40;
    const uint32_t paletteEntry = s.infoSize == 12 ? 3 : 4;
    // For example, a 40-byte header with separate masks and no palette puts the pixels at 14 + 40
    // + 12 = 66. That holds only if `masks` has three entries.
    const uint32_t pixelStart = 14 + s.infoSize + (separateMasks ? 12 : 0) +
                                uint32_t(s.palette.size()) * paletteEntry;
    Bytes b = {'B', 'M'};
    Put32(b, pixelStart + stride * uint32_t(s.rows.size()));
    Put32(b, 0);
    Put32(b, pixelStart);
    Put32(b, s.infoSize);
    // The 12-byte header has 16-bit sizes and no compression or colour count, and its palette
    // entries take three bytes instead of four.
    if (s.infoSize == 12) {
        Put16(b, uint32_t(s.width));
        Put16(b, uint32_t(s.height));
        Put16(b, 1);
        Put16(b, s.bits);
    } else {
        Put32(b, uint32_t(s.width));
        Put32(b, uint32_t(s.height));
        Put16(b, 1);
        Put16(b, s.bits);
        Put32(b, s.compression);
        Put32(b, stride * uint32_t(s.rows.size()));
        Put32(b, 2835);
        Put32(b, 2835);
        Put32(b, s.colorsUsed);
        Put32(b, 0);
        Bytes rest;  // the newer headers: masks first, the rest zero
        for (uint32_t m : s.masks) Put32(rest, m);
        // An infoSize of 108 leaves 68 bytes: three masks and 56 zeros. At 40 without compression
        // 3 the size is 0, which drops any masks given.
        if (!separateMasks) rest.resize(std::max<uint32_t>(s.infoSize, 40) - 40, 0);
        b.insert(b.end(), rest.begin(), rest.end());
    }
    for (uint32_t c : s.palette) {
        b.insert(b.end(), {uint8_t(c), uint8_t(c >> 8), uint8_t(c >> 16)});
        if (paletteEntry == 4) b.push_back(0);
    }
    auto putRow = [&](const Bytes& row) {
        Bytes padded = row;
        // Three 24-bit pixels make 9 bytes, padded to a stride of 12. A row longer than the stride
        // is kept whole.
        padded.resize(std::max<size_t>(stride, row.size()), 0);
        b.insert(b.end(), padded.begin(), padded.end());
    };
    if (s.height < 0) {
        for (auto it = s.rows.rbegin(); it != s.rows.rend(); ++it) putRow(*it);
    } else {
        for (const Bytes& row : s.rows) putRow(row);
    }
    return b;
}

GuardedBytes::GuardedBytes(std::span<const uint8_t> bytes) : size_(bytes.size()) {
    const size_t page = size_t(sysconf(_SC_PAGESIZE));
    // The added page means even empty input has a data page: with 4096-byte pages, 4096 bytes get
    // two and 100 bytes get one.
    const size_t dataPages = bytes.size() / page + 1;
    mapped_ = (dataPages + 1) * page;
    void* base = mmap(nullptr, mapped_, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (base == MAP_FAILED) throw std::runtime_error("mmap");
    base_ = static_cast<uint8_t*>(base);
    mprotect(base_ + dataPages * page, page, PROT_NONE);
    // The copy is pushed up against the guard page, so its last byte is the last readable one; the
    // slack lies in front, where a read before the start need not fault.
    begin_ = base_ + dataPages * page - bytes.size();
    if (!bytes.empty()) std::memcpy(begin_, bytes.data(), bytes.size());
}

GuardedBytes::~GuardedBytes() { munmap(base_, mapped_); }

TempDir::TempDir() {
    // mkdtemp replaces the six X's in place, so the pattern must be a writable string and holds
    // the real path afterwards.
    std::string pattern = (std::filesystem::temp_directory_path() / "texturesXXXXXX").string();
    if (!mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp");
    path = pattern;
}

TempDir::~TempDir() {
    std::error_code ignored;
    std::filesystem::remove_all(path, ignored);
}

void WriteFile(const std::filesystem::path& path, const Bytes& bytes) {
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

std::string ReadText(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

}  // namespace fixtures
