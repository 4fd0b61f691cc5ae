// A test-only RAR 2.0 encoder for streams designed by hand: each block names its symbols
// (literals, every kind of copy, multimedia bytes) and gets Huffman tables built from its
// own symbol counts, so a test can reach every path of the decoder on purpose.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

namespace rar20test {

struct Op {
    enum Kind { Literal, Match, RepeatLast, Recent, Short, AudioByte } kind;
    uint32_t a = 0;  // byte, length, or recent-distance slot (0 = newest)
    uint32_t b = 0;  // distance, or length for Recent
};

inline Op Lit(uint8_t byte) { return {Op::Literal, byte}; }
inline Op Match(uint32_t length, uint32_t distance) { return {Op::Match, length, distance}; }
inline Op RepeatLast() { return {Op::RepeatLast}; }
inline Op Recent(uint32_t slot, uint32_t length) { return {Op::Recent, slot, length}; }
inline Op Short(uint32_t distance) { return {Op::Short, 0, distance}; }
inline Op Audio(uint8_t byte) { return {Op::AudioByte, byte}; }
void AddLiterals(std::vector<Op>& ops, std::string_view text);

// One set of tables and the symbols coded with it. A block after the first is announced by
// the table symbol of the block before.
struct Block {
    bool audio = false;
    int channels = 1;          // multimedia only
    bool keepPrevious = false; // lengths coded as deltas to the previous table
    std::vector<Op> ops;
};

struct EncodedEntry {
    std::vector<uint8_t> packed;
    std::vector<uint8_t> unpacked;  // the bytes the ops stand for
};

// Where the tables of a continuing entry's first block go: at the end of the entry before,
// after its last symbol (read once that entry is complete), or announced by a table symbol
// as the continuing entry's first symbol.
enum class SolidTables { Trailing, Leading };

// Encodes entries that share one window, as in a solid archive: every entry after the first
// continues the one before. A single entry is an ordinary stream.
std::vector<EncodedEntry> EncodeSolid(const std::vector<std::vector<Block>>& entries,
                                      SolidTables where = SolidTables::Leading);
inline EncodedEntry Encode(const std::vector<Block>& blocks) { return EncodeSolid({blocks})[0]; }

}  // namespace rar20test
