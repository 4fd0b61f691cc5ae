// Floats as hash-map keys by their bytes: corners and points that are exactly alike.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

template <size_t N>
struct FloatBitsKey {
    uint32_t bits[N];
    explicit FloatBitsKey(const float (&values)[N]) { std::memcpy(bits, values, sizeof bits); }
    bool operator==(const FloatBitsKey&) const = default;
};

template <size_t N>
struct FloatBitsHash {
    size_t operator()(const FloatBitsKey<N>& k) const {
        uint64_t h = 1469598103934665603ull;  // FNV-1a
        for (uint32_t b : k.bits) h = (h ^ b) * 1099511628211ull;
        return size_t(h);
    }
};
