// Small image files built in memory for the decoder and texture manager tests.
#pragma once

#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <vector>

namespace fixtures {

using Bytes = std::vector<uint8_t>;

// A TGA header followed by `pixels` as they stand in the file; the ID field is filled with
// 0xEE so that reading it as pixels shows.
Bytes Tga(uint8_t imageType, uint16_t width, uint16_t height, uint8_t bits, const Bytes& pixels,
          uint8_t idLength = 0);
// An uncompressed true-colour TGA of one colour (R, G, B[, A] given in output order).
Bytes SolidTga(uint16_t width, uint16_t height, uint8_t bits, std::vector<uint8_t> rgba);

// A JPEG of RGB rows, top row first (or grey rows when components is 1).
Bytes EncodeJpeg(int width, int height, int components, const Bytes& pixels, bool progressive);

// What a Windows bitmap is made of; rows are given bottom row first, unpadded, in the file's
// pixel encoding. The builder pads rows, and stores them top first when height < 0.
struct BmpSpec {
    uint32_t infoSize = 40;
    int32_t width = 0;
    int32_t height = 0;
    uint16_t bits = 24;
    uint32_t compression = 0;
    uint32_t colorsUsed = 0;
    std::vector<uint32_t> palette = {};  // 0x00RRGGBB
    std::vector<uint32_t> masks = {};    // red, green, blue; written for compression 3
    std::vector<Bytes> rows = {};
};
Bytes Bmp(const BmpSpec& spec);

// A copy of bytes that ends right before an inaccessible page: a read past the end faults.
class GuardedBytes {
public:
    explicit GuardedBytes(std::span<const uint8_t> bytes);
    ~GuardedBytes();
    GuardedBytes(const GuardedBytes&) = delete;
    GuardedBytes& operator=(const GuardedBytes&) = delete;
    std::span<const uint8_t> span() const { return {begin_, size_}; }

private:
    uint8_t* base_ = nullptr;
    size_t mapped_ = 0;
    uint8_t* begin_ = nullptr;
    size_t size_ = 0;
};

// A fresh empty directory, removed with everything in it at the end of its scope.
struct TempDir {
    TempDir();
    ~TempDir();
    std::filesystem::path path;
};

void WriteFile(const std::filesystem::path& path, const Bytes& bytes);
std::string ReadText(const std::filesystem::path& path);

}  // namespace fixtures
