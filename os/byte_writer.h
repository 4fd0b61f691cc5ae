// The writing side of the bounded reader: little-endian numbers and counted strings appended
// to a byte vector, for the content generator, the tools, tests and fuzz seeds.
#pragma once

#include <array>
#include <cstdint>
#include <cstring>
#include <string_view>
#include <vector>

namespace os {

struct ByteWriter {
    std::vector<uint8_t> bytes;

    void U8(uint8_t v) { bytes.push_back(v); }
    void U16(uint16_t v) { Little(v, 2); }
    void U32(uint32_t v) { Little(v, 4); }
    void I32(int32_t v) { U32(static_cast<uint32_t>(v)); }
    void U64(uint64_t v) { Little(v, 8); }
    void F32(float v) {
        uint32_t bits;
        std::memcpy(&bits, &v, sizeof bits);
        U32(bits);
    }
    // Floats one after another: a vector, a quaternion, a transform.
    template <size_t N>
    void F32s(const std::array<float, N>& values) {
        for (float v : values) F32(v);
    }
    template <size_t N>
    void F32s(const std::vector<std::array<float, N>>& records) {
        for (const auto& r : records) F32s(r);
    }
    void Bytes(const void* data, size_t n) {
        const auto* p = static_cast<const uint8_t*>(data);
        bytes.insert(bytes.end(), p, p + n);
    }
    void Text(std::string_view text) { Bytes(text.data(), text.size()); }
    // A u32 byte count, then the bytes with no terminator.
    void CountedString(std::string_view text) {
        U32(static_cast<uint32_t>(text.size()));
        Text(text);
    }

private:
    void Little(uint64_t v, int n) {
        for (int i = 0; i < n; ++i) bytes.push_back(static_cast<uint8_t>(v >> (8 * i)));
    }
};

}  // namespace os
