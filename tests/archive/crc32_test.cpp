#include <gtest/gtest.h>

#include <random>

#include "archive/archive.h"

namespace {

uint32_t BitwiseCrc(const uint8_t* p, size_t n, uint32_t crc = 0) {
    crc = ~crc;
    for (size_t i = 0; i < n; ++i) {
        crc ^= p[i];
        for (int k = 0; k < 8; ++k) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1)));
    }
    return ~crc;
}

// The widened paths (sixteen tables, carry-less folding from 64 bytes on) must give the
// CRC of the one-bit-at-a-time definition for every length, alignment and split.
TEST(Crc32, MatchesTheBitwiseDefinition) {
    EXPECT_EQ(Crc32(reinterpret_cast<const uint8_t*>("123456789"), 9), 0xCBF43926u);
    EXPECT_EQ(Crc32(nullptr, 0), 0u);
    std::vector<uint8_t> data(70000);
    std::mt19937 rng(5);
    for (uint8_t& b : data) b = uint8_t(rng());
    for (size_t offset : {0u, 1u, 7u, 13u}) {
        for (size_t n : {1u, 15u, 16u, 17u, 63u, 64u, 65u, 79u, 80u, 127u, 128u, 1000u, 4096u, 65537u}) {
            const uint8_t* p = data.data() + offset;
            uint32_t expected = BitwiseCrc(p, n);
            EXPECT_EQ(Crc32(p, n), expected) << offset << " " << n;
            size_t half = n / 3;
            EXPECT_EQ(Crc32(p + half, n - half, Crc32(p, half)), expected) << offset << " " << n;
        }
    }
}

}  // namespace
