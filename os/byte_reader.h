// The one bounded reader behind every binary format the saver reads. A read that runs past
// the end yields zeros and sets a sticky failure that remembers where and why, so a parser
// can read a whole record and check once; counts from a file are checked against the bytes
// that remain before anything is allocated for them.
#pragma once

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>
#include <string>
#include <string_view>

namespace os {

class ByteReader {
public:
    ByteReader() = default;
    explicit ByteReader(std::span<const uint8_t> bytes) : bytes_(bytes) {}
    ByteReader(const void* data, size_t size)
        : bytes_(static_cast<const uint8_t*>(data), data ? size : 0) {}

    size_t Offset() const { return pos_; }
    size_t Size() const { return bytes_.size(); }
    size_t Remaining() const { return bytes_.size() - pos_; }
    bool AtEnd() const { return pos_ == bytes_.size(); }

    // The first failure wins: its offset and reason are what a log line should name.
    bool Failed() const { return failed_; }
    size_t FailOffset() const { return failOffset_; }
    const char* FailReason() const { return failReason_; }
    bool Fail(const char* reason) {
        if (!failed_) {
            failed_ = true;
            failOffset_ = pos_;
            failReason_ = reason;
        }
        return false;
    }

    uint8_t U8() { return static_cast<uint8_t>(Little(1)); }
    uint16_t U16() { return static_cast<uint16_t>(Little(2)); }
    uint32_t U32() { return static_cast<uint32_t>(Little(4)); }
    int32_t I32() { return static_cast<int32_t>(U32()); }
    uint64_t U64() { return Little(8); }
    float F32() {
        const uint32_t bits = U32();
        float value;
        std::memcpy(&value, &bits, sizeof value);
        return value;
    }

    // Copies n bytes out, or fills `out` with zeros and fails when fewer remain.
    bool Bytes(void* out, size_t n) {
        if (!Have(n)) {
            std::memset(out, 0, n);
            return false;
        }
        std::memcpy(out, bytes_.data() + pos_, n);
        pos_ += n;
        return true;
    }
    // A view of the next n bytes (empty on failure); valid as long as the input is.
    std::span<const uint8_t> Span(size_t n) {
        if (!Have(n)) return {};
        std::span<const uint8_t> view = bytes_.subspan(pos_, n);
        pos_ += n;
        return view;
    }
    bool Skip(size_t n) {
        if (!Have(n)) return false;
        pos_ += n;
        return true;
    }
    // Moves to an absolute offset within the input (the end included).
    bool Seek(size_t offset) {
        if (failed_) return false;
        if (offset > bytes_.size()) return Fail("seek past the end");
        pos_ = offset;
        return true;
    }

    // True when `count` records of `bytesEach` bytes can still follow; fails otherwise.
    // Call it before reserving or resizing anything by a count read from the file.
    bool CountFits(uint64_t count, size_t bytesEach) {
        if (failed_) return false;
        if (bytesEach != 0 && count > Remaining() / bytesEach) return Fail("count larger than the data");
        return true;
    }

    // A u32 byte count and that many bytes. The text is cut at the first zero byte, at most
    // kMaxStringBytes are kept, and only what follows the last '\' or '/' remains, so an
    // exporter's path becomes a bare file name. The reader always moves past all n bytes.
    static constexpr size_t kMaxStringBytes = 2999;
    std::string CountedString() {
        const uint32_t n = U32();
        std::span<const uint8_t> raw = Span(n);
        if (raw.size() != n) return {};
        std::string_view text(reinterpret_cast<const char*>(raw.data()),
                              raw.size() < kMaxStringBytes ? raw.size() : kMaxStringBytes);
        if (size_t nul = text.find('\0'); nul != std::string_view::npos) text = text.substr(0, nul);
        if (size_t slash = text.find_last_of("\\/"); slash != std::string_view::npos)
            text = text.substr(slash + 1);
        return std::string(text);
    }

private:
    bool Have(size_t n) {
        if (failed_) return false;
        if (n > Remaining()) return Fail("read past the end");
        return true;
    }
    uint64_t Little(size_t n) {
        if (!Have(n)) return 0;
        uint64_t value = 0;
        for (size_t i = 0; i < n; ++i) value |= uint64_t{bytes_[pos_ + i]} << (8 * i);
        pos_ += n;
        return value;
    }

    std::span<const uint8_t> bytes_;
    size_t pos_ = 0;
    bool failed_ = false;
    size_t failOffset_ = 0;
    const char* failReason_ = nullptr;
};

// A float that a file uses as an index (the formats store whole numbers as f32): finite,
// not negative and, once truncated, below `limit`. Anything else is rejected rather than
// truncated into an out-of-range integer.
inline bool FloatToIndex(float value, size_t limit, uint32_t* out) {
    if (!std::isfinite(value) || value < 0.0f || value >= 4294967296.0f) return false;
    const auto index = static_cast<uint64_t>(value);
    if (index >= limit) return false;
    *out = static_cast<uint32_t>(index);
    return true;
}

}  // namespace os
