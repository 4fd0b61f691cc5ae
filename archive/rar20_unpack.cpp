/*
 * Turns a packed bit stream into bytes through a circular 1 MiB window, which serves both as match
 * history and as staging area for the caller's buffer. Unpack reads Huffman tables if none are
 * carried over, then decodes symbol by symbol: literals and matches in one mode, predicted audio
 * bytes in the other, with table symbols able to switch between them. Window, distances, tables
 * and predictors live in UnpackState, so entries of a solid archive must be unpacked in order on
 * the same state.
 */
#include "archive/rar20_unpack.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>

namespace rar20 {

namespace {

// Length and distance bases with their extra bits, as the format defines them.
constexpr uint8_t kLengthBase[kRepeatSymbols] = {0,  1,  2,  3,  4,  5,  6,   7,   8,   10,
                                                 12, 14, 16, 20, 24, 28, 32,  40,  48,  56,
                                                 64, 80, 96, 112, 128, 160, 192, 224};
// A slot's extra bits fill the gap up to the next base: slot 8 has base 8 and one bit, so it
// covers 8 and 9, and slot 9 starts at 10.
constexpr uint8_t kLengthBits[kRepeatSymbols] = {0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2,
                                                 2, 2, 3, 3, 3, 3, 4, 4, 4, 4, 5, 5, 5, 5};
constexpr uint32_t kDistanceBase[kDistanceSymbols] = {
    0,      1,      2,      3,      4,      6,      8,      12,     16,     24,     32,     48,
    64,     96,     128,    192,    256,    384,    512,    768,    1024,   1536,   2048,   3072,
    4096,   6144,   8192,   12288,  16384,  24576,  32768,  49152,  65536,  98304,  131072, 196608,
    262144, 327680, 393216, 458752, 524288, 589824, 655360, 720896, 786432, 851968, 917504, 983040};
// The last slot tops out at 983040 + 65535 + 1 = 1048576, exactly kWindowSize, so no coded
// distance reaches beyond the window.
constexpr uint8_t kDistanceBits[kDistanceSymbols] = {
    0,  0,  0,  0,  1,  1,  2,  2,  3,  3,  4,  4,  5,  5,  6,  6,  7,  7,  8,  8,  9,  9,  10, 10,
    11, 11, 12, 12, 13, 13, 14, 14, 15, 15, 16, 16, 16, 16, 16, 16, 16, 16, 16, 16, 16, 16, 16, 16};
constexpr uint8_t kShortBase[8] = {0, 4, 8, 16, 32, 64, 128, 192};
constexpr uint8_t kShortBits[8] = {2, 2, 3, 4, 5, 6, 6, 6};

constexpr int kTableSymbol = 269;       // main code: read new tables
constexpr int kAudioTableSymbol = 256;  // multimedia code: read new tables
// The most bytes one symbol can add (a length of 224 + 31 + 3 + 2): the window is flushed
// before fewer than this many bytes would be left between unwritten output and the write.
constexpr uint32_t kMaxSymbolOutput = 270;

// ---------------------------------------------------------------------------- bits
// Most significant bit first. Past the end it yields zero bits and counts them, so a
// truncated stream decodes to something harmless and is then rejected.
struct BitReader {
    const uint8_t* data;
    uint64_t size;
    uint64_t next = 0;  // next byte to load
    // Only the low `avail` bits are still unread; those above them are stale, which is why Peek16
    // masks its result.
    uint64_t bits = 0;
    int avail = 0;
    uint64_t consumed = 0;

    // Peek16 calls this with fewer than 16 bits left, so `take` is 6 or 7 whole bytes and no shift
    // reaches 64. With avail = 10, six bytes are added and avail becomes 58. The byte loop below
    // handles the last bytes of the input, where an 8-byte load would run past the end.
    void Refill() {
        if (next + 8 <= size) {
            uint64_t v;
            std::memcpy(&v, data + next, 8);
            v = __builtin_bswap64(v);
            int take = (63 - avail) >> 3;
            bits = (bits << (8 * take)) | (v >> (64 - 8 * take));
            next += take;
            avail += 8 * take;
            return;
        }
        while (avail <= 56) {
            bits = (bits << 8) | (next < size ? data[next] : 0);
            ++next;
            avail += 8;
        }
    }
    uint32_t Peek16() {
        if (avail < 16) Refill();
        return uint32_t(bits >> (avail - 16)) & 0xFFFF;
    }
    // Needs n bits already loaded, which a preceding Peek16 guarantees for up to 16.
    void Skip(int n) {
        avail -= n;
        consumed += n;
    }
    uint32_t Read(int n) {  // n <= 16
        uint32_t v = Peek16() >> (16 - n);
        Skip(n);
        return v;
    }
    // Counts bits used rather than loaded, since Refill reads ahead; using exactly the last bit is
    // not an overrun.
    bool Overrun() const { return consumed > size * 8; }
    uint64_t BytesLeft() const { return consumed / 8 >= size ? 0 : size - consumed / 8; }
};

// ---------------------------------------------------------------------------- codes
// False for an over-subscribed set of lengths; an incomplete set is accepted (a code that
// uses one symbol only), and its unused codes fail when they are met.
bool BuildCode(HuffmanCode& code, const uint8_t* lengths, int symbolCount) {
    std::memset(code.count, 0, sizeof code.count);
    for (int s = 0; s < symbolCount; ++s) code.count[lengths[s]]++;
    // Length 0 marks an unused symbol, which must not take up code space.
    code.count[0] = 0;
    // `left` is the number of codes still free at each length. Lengths 1, 2, 2 give 1 and then 0,
    // a full code; one more of length 2 would give -1 and be refused.
    int left = 1;
    uint32_t next = 0;
    uint16_t index = 0;
    for (int len = 1; len <= kMaxCodeLength; ++len) {
        left = left * 2 - code.count[len];
        if (left < 0) return false;
        code.first[len] = uint16_t(next);
        code.offset[len] = index;
        index += code.count[len];
        // Codes of the next length continue after the last one here, with a zero bit appended.
        // Lengths {2, 1, 3, 3} give first codes 0, 10 and 110 in binary for lengths 1, 2 and 3.
        next = (next + code.count[len]) << 1;
    }
    // A working copy, because filling the symbols advances it while DecodeSymbol still needs the
    // original offsets.
    uint16_t position[kMaxCodeLength + 1];
    std::memcpy(position, code.offset, sizeof position);
    for (int s = 0; s < symbolCount; ++s)
        if (lengths[s]) code.symbols[position[lengths[s]]++] = uint16_t(s);

    std::memset(code.fast, 0, sizeof code.fast);
    // Each short code fills every slot that begins with its bits: the 2-bit code 10 takes slots
    // 512 to 767. The length in the low four bits is at least 1, so a filled slot is never 0.
    for (int len = 1; len <= kFastBits; ++len) {
        for (int i = 0; i < code.count[len]; ++i) {
            uint32_t value = code.first[len] + i;
            uint16_t entry = uint16_t((code.symbols[code.offset[len] + i] << 4) | len);
            uint32_t from = value << (kFastBits - len), span = 1u << (kFastBits - len);
            for (uint32_t k = 0; k < span; ++k) code.fast[from + k] = entry;
        }
    }
    return true;
}

// The next symbol, or -1 for a code that the table does not assign.
inline int DecodeSymbol(const HuffmanCode& code, BitReader& in) {
    uint32_t peek = in.Peek16();
    uint16_t entry = code.fast[peek >> (16 - kFastBits)];
    if (entry) {
        in.Skip(entry & 15);
        return entry >> 4;
    }
    for (int len = kFastBits + 1; len <= kMaxCodeLength; ++len) {
        // Unsigned on purpose: a prefix below the first code of this length wraps to a huge index
        // and fails the range test.
        uint32_t index = (peek >> (16 - len)) - code.first[len];
        if (index < code.count[len]) {
            in.Skip(len);
            return code.symbols[code.offset[len] + index];
        }
    }
    return -1;
}

// ---------------------------------------------------------------------------- tables
bool ReadTables(UnpackState& s, BitReader& in) {
    uint32_t flags = in.Read(2);
    bool audio = flags & 2;
    // Lengths are sent as differences from the previous table, so clearing the old ones makes the
    // new ones absolute.
    if (!(flags & 1)) std::memset(s.previousLengths, 0, sizeof s.previousLengths);
    int channels = s.channels;
    int tableSize = kLzTableSize;
    if (audio) {
        channels = int(in.Read(2)) + 1;
        tableSize = kAudioSymbols * channels;
    }

    uint8_t levelLengths[kLevelSymbols];
    for (uint8_t& l : levelLengths) l = uint8_t(in.Read(4));
    HuffmanCode levelCode;
    if (!BuildCode(levelCode, levelLengths, kLevelSymbols)) return false;

    uint8_t lengths[kMaxTableSize];
    // Symbols below 16 add to the old length modulo 16: old length 14 and symbol 3 give 1. Symbol
    // 16 repeats the last length 3 to 6 times, 17 writes 3 to 10 zeros and 18 writes 11 to 138.
    // Runs are cut at tableSize.
    for (int i = 0; i < tableSize;) {
        if (in.Overrun()) return false;
        int symbol = DecodeSymbol(levelCode, in);
        if (symbol < 0) return false;
        if (symbol < 16) {
            lengths[i] = uint8_t((symbol + s.previousLengths[i]) & 15);
            ++i;
        } else if (symbol == 16) {
            if (i == 0) return false;  // nothing to repeat
            int n = int(in.Read(2)) + 3;
            for (; n > 0 && i < tableSize; --n, ++i) lengths[i] = lengths[i - 1];
        } else {
            int n = symbol == 17 ? int(in.Read(3)) + 3 : int(in.Read(7)) + 11;
            for (; n > 0 && i < tableSize; --n, ++i) lengths[i] = 0;
        }
    }
    // The last symbol's bits are not covered by the test at the top of the loop.
    if (in.Overrun()) return false;

    if (audio) {
        for (int c = 0; c < channels; ++c)
            if (!BuildCode(s.audioCodes[c], lengths + c * kAudioSymbols, kAudioSymbols)) return false;
        // The new tables may have fewer channels; an index left too high would never equal
        // s.channels after the increment in Unpack and would run on past the arrays.
        if (s.currentChannel >= channels) s.currentChannel = 0;
    } else {
        if (!BuildCode(s.mainCode, lengths, kMainSymbols) ||
            !BuildCode(s.distanceCode, lengths + kMainSymbols, kDistanceSymbols) ||
            !BuildCode(s.repeatCode, lengths + kMainSymbols + kDistanceSymbols, kRepeatSymbols))
            return false;
    }
    s.audioMode = audio;
    s.channels = channels;
    // Saved only once every code has been built, so a rejected table leaves the old lengths in
    // place.
    std::memcpy(s.previousLengths, lengths, tableSize);
    s.tablesRead = true;
    return true;
}

// ---------------------------------------------------------------------------- multimedia
uint8_t DecodeAudioByte(UnpackState& s, int delta) {
    AudioChannel& v = s.audio[s.currentChannel];
    v.byteCount++;
    // Shift the oldest first. deltas[0] is the last change in value, deltas[1] the change in that
    // change, and the other two are its earlier values.
    v.deltas[3] = v.deltas[2];
    v.deltas[2] = v.deltas[1];
    v.deltas[1] = v.lastDelta - v.deltas[0];
    v.deltas[0] = v.lastDelta;
    int predicted = 8 * v.lastByte + v.weights[0] * v.deltas[0] + v.weights[1] * v.deltas[1] +
                    v.weights[2] * v.deltas[2] + v.weights[3] * v.deltas[3] +
                    v.weights[4] * s.channelDelta;
    // The sum is scaled by 8. With lastByte 100 and all weights 0 it is 800, so the prediction is
    // 100, and a delta of 3 yields the byte 97.
    predicted = (predicted >> 3) & 0xFF;
    int byte = (predicted - delta) & 0xFF;

    // How each weight would have fared: the error with every term added and subtracted.
    int error = int(int8_t(uint8_t(delta))) * 8;
    const int terms[5] = {v.deltas[0], v.deltas[1], v.deltas[2], v.deltas[3], s.channelDelta};
    v.errors[0] += std::abs(error);
    for (int k = 0; k < 5; ++k) {
        v.errors[1 + 2 * k] += std::abs(error - terms[k]);
        v.errors[2 + 2 * k] += std::abs(error + terms[k]);
    }
    v.lastDelta = int8_t(uint8_t(byte - v.lastByte));
    s.channelDelta = v.lastDelta;
    v.lastByte = byte;

    // After every 32 bytes of a channel at most one weight moves by one. Odd slots mean down and
    // even ones up: slot 4 raises weight 1. A tie goes to the lower slot, so leaving the weights
    // alone wins over an equal change.
    if ((v.byteCount & 0x1F) == 0) {
        int best = 0;
        uint32_t bestError = v.errors[0];
        for (int k = 1; k < 11; ++k)
            if (v.errors[k] < bestError) bestError = v.errors[k], best = k;
        std::memset(v.errors, 0, sizeof v.errors);
        if (best > 0) {
            int& w = v.weights[(best - 1) / 2];
            if (best & 1) {
                // The bounds are uneven, letting a weight range from -17 to 16; changing them
                // would change the decoded bytes.
                if (w >= -16) --w;
            } else if (w < 16) {
                ++w;
            }
        }
    }
    return uint8_t(byte);
}

// ---------------------------------------------------------------------------- output
struct Output {
    uint8_t* out;     // null: pass the entry through the window only
    uint32_t size;    // bytes this entry produces
    uint32_t produced = 0;
    uint32_t flushPos;  // window position of the first byte not yet copied out
    uint32_t written = 0;
};

// A completely full window would look the same as an empty one here, so Unpack has to flush before
// that point. Pending bytes that wrap are copied in two pieces. With a null `out` only the
// positions move.
void Flush(const UnpackState& s, Output& o) {
    uint32_t pending = (s.windowPos - o.flushPos) & kWindowMask;
    if (o.out && pending) {
        uint32_t first = std::min(pending, kWindowSize - o.flushPos);
        std::memcpy(o.out + o.written, s.window.get() + o.flushPos, first);
        std::memcpy(o.out + o.written + first, s.window.get(), pending - first);
    }
    o.written += pending;
    o.flushPos = s.windowPos;
}

void CopyMatch(UnpackState& s, Output& o, uint32_t length, uint32_t distance) {
    // The history keeps the full length, before the cut to the entry's size, and repeated matches
    // are recorded too.
    s.lastDistance = distance;
    s.recentDistances[s.recentIndex++ & 3] = distance;
    s.lastLength = length;
    length = std::min(length, o.size - o.produced);  // nothing beyond the entry's size
    o.produced += length;
    uint8_t* w = s.window.get();
    uint32_t dst = s.windowPos, src = (dst - distance) & kWindowMask;
    // One block copy when neither run wraps and they do not overlap; a distance near the
    // window size puts the source just ahead of the destination, so the test is on positions.
    const bool apart = src + length <= dst || dst + length <= src;
    if (apart && src + length <= kWindowSize && dst + length <= kWindowSize) {
        std::memcpy(w + dst, w + src, length);
    } else {
        // Copying byte by byte lets an overlapping match read what it has just written: distance 1
        // with length 5 repeats the last byte five times.
        for (uint32_t i = 0; i < length; ++i) w[(dst + i) & kWindowMask] = w[(src + i) & kWindowMask];
    }
    s.windowPos = (dst + length) & kWindowMask;
}

inline uint32_t ReadExtra(BitReader& in, int bits) { return bits ? in.Read(bits) : 0; }

// One main-code symbol other than a literal or the table symbol.
bool DecodeCopy(UnpackState& s, BitReader& in, Output& o, int symbol) {
    // Symbols from 270 carry their own length and distance, 256 repeats the last match, 257 to 260
    // reuse a recent distance, and 261 to 268 are two-byte matches. The caller must handle 269
    // itself, as it would index past kShortBase.
    if (symbol >= 270) {
        int l = symbol - 270;
        if (l >= kRepeatSymbols) return false;
        uint32_t length = kLengthBase[l] + 3 + ReadExtra(in, kLengthBits[l]);
        int d = DecodeSymbol(s.distanceCode, in);
        if (d < 0) return false;
        uint32_t distance = kDistanceBase[d] + 1 + ReadExtra(in, kDistanceBits[d]);
        // Far matches gain length: slot 0 at distance 0x2000 copies 3 + 1 = 4 bytes, and at
        // 0x40000 it copies 5.
        if (distance >= 0x2000) length += distance >= 0x40000 ? 2 : 1;
        CopyMatch(s, o, length, distance);
    } else if (symbol == 256) {
        CopyMatch(s, o, s.lastLength, s.lastDistance);
    } else if (symbol < 261) {
        // 257 picks the most recent distance and 260 the oldest of the four; the mask keeps the
        // index right even when the subtraction wraps.
        uint32_t distance = s.recentDistances[(s.recentIndex - (symbol - 256)) & 3];
        int l = DecodeSymbol(s.repeatCode, in);
        if (l < 0) return false;
        uint32_t length = kLengthBase[l] + 2 + ReadExtra(in, kLengthBits[l]);
        if (distance >= 0x101) length += distance >= 0x40000 ? 3 : distance >= 0x2000 ? 2 : 1;
        CopyMatch(s, o, length, distance);
    } else {
        int k = symbol - 261;
        // Covers distances 1 to 256; symbol 263, for example, has base 8 and three bits, giving 9
        // to 16.
        uint32_t distance = kShortBase[k] + 1 + ReadExtra(in, kShortBits[k]);
        CopyMatch(s, o, 2, distance);
    }
    return true;
}

void ResetState(UnpackState& s) {
    // Zeroed so that a match reaching back before the first byte copies zeros instead of an
    // earlier entry's data. The Huffman codes can stay as they are, because clearing tablesRead
    // forces new ones to be read before use.
    std::memset(s.window.get(), 0, kWindowSize);
    s.windowPos = 0;
    std::memset(s.recentDistances, 0, sizeof s.recentDistances);
    s.recentIndex = 0;
    s.lastDistance = s.lastLength = 0;
    std::memset(s.previousLengths, 0, sizeof s.previousLengths);
    s.tablesRead = false;
    s.audioMode = false;
    s.channels = 1;
    s.currentChannel = 0;
    s.channelDelta = 0;
    std::memset(s.audio, 0, sizeof s.audio);
}

}  // namespace

std::unique_ptr<UnpackState> NewUnpackState() {
    std::unique_ptr<UnpackState> s(new (std::nothrow) UnpackState());
    if (!s) return nullptr;
    s->window.reset(new (std::nothrow) uint8_t[kWindowSize]);
    if (!s->window) return nullptr;
    ResetState(*s);
    return s;
}

bool Unpack(UnpackState& s, const uint8_t* packed, uint32_t packedSize, uint8_t* out,
            uint32_t unpackedSize, bool continueSolid) {
    if (!continueSolid) ResetState(s);
    BitReader in{packed, packedSize};
    if (!s.tablesRead && !ReadTables(s, in)) return false;

    // Output starts wherever the previous entry left the window, so flushing must begin there and
    // not at 0.
    Output o{out, unpackedSize, 0, s.windowPos};
    uint8_t* w = s.window.get();
    while (o.produced < o.size) {
        if (in.Overrun()) return false;
        // Flushing starts at 1048576 - 270 = 1048306 pending bytes. One more symbol then cannot
        // fill the window, which would mask the pending count to 0 and lose the output.
        if (((s.windowPos - o.flushPos) & kWindowMask) >= kWindowSize - kMaxSymbolOutput) Flush(s, o);
        if (s.audioMode) {
            int delta = DecodeSymbol(s.audioCodes[s.currentChannel], in);
            if (delta < 0) return false;
            if (delta == kAudioTableSymbol) {
                if (!ReadTables(s, in)) return false;
                continue;
            }
            w[s.windowPos] = DecodeAudioByte(s, delta);
            s.windowPos = (s.windowPos + 1) & kWindowMask;
            o.produced++;
            // Channels are interleaved, one byte each in turn.
            if (++s.currentChannel == s.channels) s.currentChannel = 0;
            continue;
        }
        int symbol = DecodeSymbol(s.mainCode, in);
        if (symbol < 0) return false;
        if (symbol < 256) {
            w[s.windowPos] = uint8_t(symbol);
            s.windowPos = (s.windowPos + 1) & kWindowMask;
            o.produced++;
        } else if (symbol == kTableSymbol) {
            if (!ReadTables(s, in)) return false;
        } else if (!DecodeCopy(s, in, o, symbol)) {
            return false;
        }
    }
    // The loop tests for an overrun only before a symbol, so the final one is checked here.
    if (in.Overrun()) return false;
    Flush(s, o);

    // A solid archive's next entry may start with tables sent at the end of this one.
    if (in.BytesLeft() >= 5) {
        BitReader tail = in;
        int symbol = s.audioMode ? DecodeSymbol(s.audioCodes[s.currentChannel], tail)
                                 : DecodeSymbol(s.mainCode, tail);
        // Bad tables here do not fail this entry, whose output is complete; clearing tablesRead
        // makes a solid successor read its own instead of using half-built codes.
        if (symbol == (s.audioMode ? kAudioTableSymbol : kTableSymbol) && !ReadTables(s, tail))
            s.tablesRead = false;
    }
    return true;
}

}  // namespace rar20
