#include <array>
#include <bit>
#include <cstring>

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#define TV_CRC_CLMUL 1
#endif

#include "archive/archive.h"

namespace {

// Sixteen tables let the loop fold 16 bytes per step; table 0 is the classic byte table
// and the result is the same CRC-32 as a byte-at-a-time loop.
constexpr int kSlices = 16;
using CrcTables = std::array<std::array<uint32_t, 256>, kSlices>;

constexpr CrcTables MakeTables() {
    CrcTables t{};
    for (uint32_t i = 0; i < 256; ++i) {
        uint32_t c = i;
        for (int k = 0; k < 8; ++k) c = (c & 1) ? (c >> 1) ^ 0xEDB88320u : c >> 1;
        t[0][i] = c;
    }
    for (uint32_t i = 0; i < 256; ++i)
        for (int s = 1; s < kSlices; ++s) t[s][i] = (t[s - 1][i] >> 8) ^ t[0][t[s - 1][i] & 0xFF];
    return t;
}

constexpr CrcTables kTables = MakeTables();

inline uint32_t Load32(const uint8_t* p) {
    uint32_t v;
    std::memcpy(&v, p, 4);
    if constexpr (std::endian::native == std::endian::big) v = __builtin_bswap32(v);
    return v;
}

// Sixteen bytes per step through the tables; `state` is the complemented running CRC.
uint32_t TableCrc(uint32_t state, const uint8_t* data, size_t size) {
    const auto& t = kTables;
    uint32_t crc = state;
    while (size >= 16) {
        uint32_t a = Load32(data) ^ crc, b = Load32(data + 4), c = Load32(data + 8), d = Load32(data + 12);
        crc = t[15][a & 0xFF] ^ t[14][(a >> 8) & 0xFF] ^ t[13][(a >> 16) & 0xFF] ^ t[12][a >> 24] ^
              t[11][b & 0xFF] ^ t[10][(b >> 8) & 0xFF] ^ t[9][(b >> 16) & 0xFF] ^ t[8][b >> 24] ^
              t[7][c & 0xFF] ^ t[6][(c >> 8) & 0xFF] ^ t[5][(c >> 16) & 0xFF] ^ t[4][c >> 24] ^
              t[3][d & 0xFF] ^ t[2][(d >> 8) & 0xFF] ^ t[1][(d >> 16) & 0xFF] ^ t[0][d >> 24];
        data += 16;
        size -= 16;
    }
    while (size--) crc = (crc >> 8) ^ t[0][(crc ^ *data++) & 0xFF];
    return crc;
}

#ifdef TV_CRC_CLMUL
// Carry-less multiplication folds 64 bytes per step, then reduces the 128-bit remainder
// with a Barrett step. The constants are powers of x modulo the bit-reflected polynomial
// (x^(4*128+32), x^(4*128-32), x^(128+32), x^(128-32), x^64), the polynomial itself and
// its Barrett quotient. `size` is a multiple of 16 and at least 64.
#define TV_CLMUL_TARGET __attribute__((target("pclmul,sse2")))

// a.low * low(k) + a.high * high(k): a carried forward onto the next block b.
TV_CLMUL_TARGET inline __m128i Fold(__m128i a, __m128i k, __m128i b) {
    return _mm_xor_si128(_mm_xor_si128(_mm_clmulepi64_si128(a, k, 0x00), _mm_clmulepi64_si128(a, k, 0x11)), b);
}

TV_CLMUL_TARGET inline __m128i Load128(const uint8_t* p) {
    return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
}

TV_CLMUL_TARGET uint32_t ClmulCrc(uint32_t state, const uint8_t* data, size_t size) {
    const __m128i fold4 = _mm_set_epi64x(0x01c6e41596, 0x0154442bd4);
    const __m128i fold1 = _mm_set_epi64x(0x00ccaa009e, 0x01751997d0);
    const __m128i fold64 = _mm_set_epi64x(0, 0x0163cd6124);
    const __m128i barrett = _mm_set_epi64x(0x01f7011641, 0x01db710641);
    const __m128i low32 = _mm_setr_epi32(-1, 0, -1, 0);
    __m128i lane[4] = {Load128(data), Load128(data + 16), Load128(data + 32), Load128(data + 48)};
    lane[0] = _mm_xor_si128(lane[0], _mm_cvtsi32_si128(int(state)));
    data += 64;
    size -= 64;
    for (; size >= 64; data += 64, size -= 64)
        for (int i = 0; i < 4; ++i) lane[i] = Fold(lane[i], fold4, Load128(data + 16 * i));

    __m128i x = Fold(Fold(Fold(lane[0], fold1, lane[1]), fold1, lane[2]), fold1, lane[3]);
    for (; size >= 16; data += 16, size -= 16) x = Fold(x, fold1, Load128(data));

    // 128 -> 64 bits, then 64 -> 32 by Barrett reduction.
    x = _mm_xor_si128(_mm_srli_si128(x, 8), _mm_clmulepi64_si128(x, fold1, 0x10));
    x = _mm_xor_si128(_mm_clmulepi64_si128(_mm_and_si128(x, low32), fold64, 0x00), _mm_srli_si128(x, 4));
    __m128i q = _mm_clmulepi64_si128(_mm_and_si128(x, low32), barrett, 0x10);
    q = _mm_clmulepi64_si128(_mm_and_si128(q, low32), barrett, 0x00);
    x = _mm_xor_si128(x, q);
    return uint32_t(_mm_cvtsi128_si32(_mm_srli_si128(x, 4)));
}

const bool kHaveClmul = __builtin_cpu_supports("pclmul");
#endif

}  // namespace

uint32_t Crc32(const uint8_t* data, size_t size, uint32_t crc) {
    uint32_t state = ~crc;
#ifdef TV_CRC_CLMUL
    if (kHaveClmul && size >= 64) {
        size_t bulk = size & ~size_t(15);
        state = ClmulCrc(state, data, bulk);
        data += bulk;
        size -= bulk;
    }
#endif
    return ~TableCrc(state, data, size);
}
