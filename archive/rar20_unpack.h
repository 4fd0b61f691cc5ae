// The RAR 2.0 decompressor (unpack version 20) behind ExtractRarEntry. Internal to archive/.
#pragma once

#include <cstdint>
#include <memory>

namespace rar20 {

constexpr uint32_t kWindowSize = 0x100000;
constexpr uint32_t kWindowMask = kWindowSize - 1;
constexpr int kMainSymbols = 298;
constexpr int kDistanceSymbols = 48;
constexpr int kRepeatSymbols = 28;
constexpr int kLevelSymbols = 19;
constexpr int kAudioSymbols = 257;
constexpr int kMaxChannels = 4;
constexpr int kLzTableSize = kMainSymbols + kDistanceSymbols + kRepeatSymbols;
constexpr int kMaxTableSize = kAudioSymbols * kMaxChannels;
// The longest code is 15 bits; codes of up to kFastBits are found with one table look-up.
constexpr int kMaxCodeLength = 15;
constexpr int kFastBits = 10;

// A canonical Huffman code: codes are numbered by length, then by symbol.
struct HuffmanCode {
    uint16_t fast[1 << kFastBits];        // (symbol << 4) | length; 0 = longer code
    uint16_t count[kMaxCodeLength + 1];   // codes of each length
    uint16_t first[kMaxCodeLength + 1];   // first code of each length
    uint16_t offset[kMaxCodeLength + 1];  // index into symbols of each length's first code
    uint16_t symbols[kMaxTableSize];
};

// The adaptive delta predictor of one multimedia channel.
struct AudioChannel {
    int weights[5];
    int deltas[4];
    int lastDelta;
    int lastByte;
    uint32_t errors[11];
    uint32_t byteCount;
};

// Everything that carries over from one entry to the next in a solid archive.
struct UnpackState {
    std::unique_ptr<uint8_t[]> window;  // kWindowSize bytes
    uint32_t windowPos;
    uint32_t recentDistances[4];
    uint32_t recentIndex;
    uint32_t lastDistance;
    uint32_t lastLength;
    uint8_t previousLengths[kMaxTableSize];
    bool tablesRead;
    bool audioMode;
    int channels;
    int currentChannel;
    int channelDelta;
    AudioChannel audio[kMaxChannels];
    HuffmanCode mainCode, distanceCode, repeatCode, audioCodes[kMaxChannels];
};

// A zeroed state with its window, or null when memory is short.
std::unique_ptr<UnpackState> NewUnpackState();

// Decompresses one entry of `packedSize` bytes into the window and, unless `out` is null
// (an entry of a solid archive that is only passed through), into out[0, unpackedSize).
// `continueSolid` keeps the window, distances, tables and predictor of the entry before.
// False on a malformed or truncated stream; nothing is ever read or written out of bounds.
bool Unpack(UnpackState& state, const uint8_t* packed, uint32_t packedSize, uint8_t* out,
            uint32_t unpackedSize, bool continueSolid);

}  // namespace rar20
