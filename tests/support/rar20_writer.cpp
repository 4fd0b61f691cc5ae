/*
 * Encodes lists of copy, literal and audio operations as RAR 2.0 bit streams, along with the bytes
 * they unpack to. EncodeSolid first has Translate turn every block into symbols, while one State
 * carries the window, the recent distances and the audio predictors across blocks and entries. It
 * then counts each block's symbols to build its Huffman codes, and last writes tables and symbols
 * through BitWriter. The audio channel is followed separately in each of these passes, so all
 * three must advance and reset it alike. Input that cannot be encoded throws
 * std::invalid_argument.
 */
#include "tests/support/rar20_writer.h"

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <queue>
#include <stdexcept>
#include <string>

namespace rar20test {

namespace {

// The main table holds 256 literals, then 256 for repeating the last copy, 257 to 260 for recent
// distances, 261 to 268 for short copies, 269 for new tables and 270 to 297 for match lengths. An
// audio table holds 256 deltas and 256 for new tables.
constexpr int kMain = 298, kDist = 48, kRep = 28, kLevel = 19, kAudio = 257;
constexpr uint32_t kLenBase[28] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 10, 12, 14, 16, 20,
                                   24, 28, 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224};
constexpr int kLenBits[28] = {0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2, 2, 3, 3, 3, 3, 4, 4, 4, 4, 5, 5, 5, 5};
constexpr int kShortBits[8] = {2, 2, 3, 4, 5, 6, 6, 6};
constexpr uint32_t kShortBase[8] = {0, 4, 8, 16, 32, 64, 128, 192};

// Distance bases follow from their extra bits: two codes per bit count, 16 bits at most.
struct DistanceTable {
    uint32_t base[kDist];
    int bits[kDist];
    DistanceTable() {
        uint32_t b = 0;
        for (int d = 0; d < kDist; ++d) {
            bits[d] = d < 4 ? 0 : std::min(16, d / 2 - 1);
            base[d] = b;
            // Each range starts where the one before ends: code 4 covers 4 and 5, code 5 covers 6
            // and 7, code 6 covers 8 to 11. The last code ends at 0xFFFFF, which is distance
            // 0x100000 once the 1 taken off by Match is added back.
            b += 1u << bits[d];
        }
    }
};
const DistanceTable kDistances;

void Fail(const std::string& what) { throw std::invalid_argument(what); }

// A table index of the block's codes: 0 main, 1 distance, 2 repeat, 3 + c audio channel c.
struct Symbol {
    int table;
    int symbol;
    uint32_t extra = 0;
    int extraBits = 0;
};

// One channel's running guess. k weighs, in eighths, the four terms in d and the latest delta of
// the byte coded just before; err adds up how each possible one-step change of a weight would have
// done.
struct Predictor {
    int k[5] = {};
    int d[4] = {};
    int lastDelta = 0, lastByte = 0;
    uint32_t err[11] = {};
    uint32_t count = 0;
};

struct State {
    std::vector<uint8_t> history;
    uint32_t recent[4] = {};
    uint32_t recentIndex = 0, lastLength = 0, lastDistance = 0;
    // Sized for four audio channels, the longest set of tables; the 374 lengths of an ordinary
    // block use only the front.
    uint8_t oldLengths[kAudio * 4] = {};
    int channels = 1, channel = 0, channelDelta = 0;
    Predictor audio[4];
};

// Finds the code whose base is the largest not above value, and the extra bits beyond it.
template <size_t N>
Symbol Split(int table, int symbolBase, uint32_t value, const uint32_t (&base)[N], const int (&bits)[N]) {
    for (int i = int(N) - 1; i >= 0; --i)
        if (base[i] <= value) {
            // A match length of 12 at a near distance arrives as 9: base 8 fits, giving symbol 270
            // + 8 = 278 with extra 1 in one bit. As the ranges join, only a value beyond the last
            // one fails the check below.
            uint32_t extra = value - base[i];
            if (extra >= (1u << bits[i])) Fail(("value out of range: " + std::to_string(value)).c_str());
            return {table, symbolBase + i, extra, bits[i]};
        }
    Fail("value below the smallest base");
    return {};
}

void Copy(State& s, uint32_t length, uint32_t distance) {
    s.lastLength = length;
    s.lastDistance = distance;
    // The index counts up freely and is masked to four slots, so a fifth copy overwrites the
    // oldest distance. Repeats and recent copies are recorded here too.
    s.recent[s.recentIndex++ & 3] = distance;
    // One byte at a time, because a copy may read what it has just written: distance 1 repeats the
    // last byte for the whole length.
    for (uint32_t i = 0; i < length; ++i) {
        size_t pos = s.history.size();
        s.history.push_back(pos >= distance ? s.history[pos - distance] : 0);  // fresh window is zero
    }
}

// The predicted byte comes first; the delta that makes `byte` is what gets coded.
int AudioDelta(State& s, uint8_t byte) {
    Predictor& p = s.audio[s.channel];
    p.count++;
    p.d[3] = p.d[2];
    p.d[2] = p.d[1];
    // The order matters: this needs the older d[0] before the next line replaces it, and the
    // shifts above need the older d[1] and d[2].
    p.d[1] = p.lastDelta - p.d[0];
    p.d[0] = p.lastDelta;
    int sum = 8 * p.lastByte + s.channelDelta * p.k[4];
    for (int i = 0; i < 4; ++i) sum += p.k[i] * p.d[i];
    int predicted = (sum >> 3) & 0xFF;
    // Predicted minus actual, modulo 256. On a fresh channel, byte 10 is predicted as 0 and coded
    // as 246; a following 20 on that channel is predicted as 10 and coded as 246 again.
    int delta = (predicted - byte) & 0xFF;
    int e = int8_t(delta) * 8;
    int terms[5] = {p.d[0], p.d[1], p.d[2], p.d[3], s.channelDelta};
    p.err[0] += std::abs(e);
    for (int i = 0; i < 5; ++i) {
        p.err[2 * i + 1] += std::abs(e - terms[i]);
        p.err[2 * i + 2] += std::abs(e + terms[i]);
    }
    p.lastDelta = int8_t(byte - p.lastByte);
    s.channelDelta = p.lastDelta;
    p.lastByte = byte;
    if (p.count % 32 == 0) {
        // Entry 0 stands for no change; odd entries lower a weight and even ones raise it, so 3
        // lowers k[1] and 4 raises it. A tie goes to the first entry, and the checks below keep
        // weights within -17 to 16.
        int best = int(std::min_element(p.err, p.err + 11) - p.err);
        std::fill(p.err, p.err + 11, 0);
        if (best) {
            int& w = p.k[(best - 1) / 2];
            if (best % 2 && w >= -16) --w;
            if (!(best % 2) && w < 16) ++w;
        }
    }
    s.channel = (s.channel + 1) % s.channels;
    return delta;
}

std::vector<Symbol> Translate(State& s, const Block& block) {
    std::vector<Symbol> out;
    if (block.audio) {
        if (block.channels < 1 || block.channels > 4) Fail("channels");
        s.channels = block.channels;
        if (s.channel >= s.channels) s.channel = 0;
    }
    for (const Op& op : block.ops) {
        if (block.audio != (op.kind == Op::AudioByte)) Fail("op does not fit the block");
        switch (op.kind) {
        case Op::AudioByte: {
            // Taken before AudioDelta, which moves on to the next channel.
            int table = 3 + s.channel;
            out.push_back({table, AudioDelta(s, uint8_t(op.a))});
            s.history.push_back(uint8_t(op.a));
            break;
        }
        case Op::Literal:
            out.push_back({0, int(op.a)});
            s.history.push_back(uint8_t(op.a));
            break;
        case Op::Match: {
            uint32_t length = op.a, distance = op.b;
            // Far distances imply extra length that is not coded, so the shortest match is 3
            // bytes, 4 from distance 0x2000 and 5 from 0x40000. The signed 64-bit type lets a
            // length of 0 go negative instead of wrapping.
            int64_t coded = int64_t(length) - (distance >= 0x2000) - (distance >= 0x40000);
            if (distance < 1 || distance > 0x100000 || coded < 3) Fail("match");
            out.push_back(Split(0, 270, uint32_t(coded - 3), kLenBase, kLenBits));
            out.push_back(Split(1, 0, distance - 1, kDistances.base, kDistances.bits));
            Copy(s, length, distance);
            break;
        }
        case Op::RepeatLast:
            out.push_back({0, 256});
            Copy(s, s.lastLength, s.lastDistance);
            break;
        case Op::Recent: {
            uint32_t distance = s.recent[(s.recentIndex - 1 - op.a) & 3];
            // Recent copies have a further step at 0x101 and start from 2: length 5 at distance
            // 0x2000 is coded as 3, so Split gets 1.
            int64_t coded = int64_t(op.b) - (distance >= 0x101) - (distance >= 0x2000) - (distance >= 0x40000);
            if (op.a > 3 || coded < 2) Fail("recent");
            out.push_back({0, 257 + int(op.a)});
            out.push_back(Split(2, 0, uint32_t(coded - 2), kLenBase, kLenBits));
            Copy(s, op.b, distance);
            break;
        }
        case Op::Short: {
            // Two bytes from a distance of 1 to 256: distance 10 gives 9, which is symbol 263 with
            // extra 1 in three bits. Distance 0 wraps to a huge value and is refused by Split.
            Symbol sym = Split(0, 261, op.b - 1, kShortBase, kShortBits);
            out.push_back(sym);
            Copy(s, 2, op.b);
            break;
        }
        }
    }
    return out;
}

// Huffman lengths from counts, limited to 15 bits by flattening the counts until they fit.
// A lone symbol gets a partner so that the code is complete.
std::vector<uint8_t> CodeLengths(std::vector<uint32_t> counts) {
    size_t n = counts.size();
    std::vector<uint8_t> lengths(n, 0);
    int used = int(std::count_if(counts.begin(), counts.end(), [](uint32_t c) { return c > 0; }));
    if (used == 0) return lengths;
    // A tree of one leaf has depth 0, which would read as no code at all. With a partner both
    // symbols get one bit.
    if (used == 1) counts[counts[0] ? 1 : 0] = 1;
    for (;;) {
        struct Node { uint64_t weight; int index; };
        // Ties go to the lower index, so equal counts give the same lengths on every run.
        auto heavier = [](const Node& x, const Node& y) { return x.weight > y.weight || (x.weight == y.weight && x.index > y.index); };
        std::priority_queue<Node, std::vector<Node>, decltype(heavier)> queue(heavier);
        std::vector<int> parent;
        for (size_t i = 0; i < n; ++i)
            if (counts[i]) { queue.push({counts[i], int(parent.size())}); parent.push_back(-1); }
        std::vector<int> leafNode(n, -1);
        for (size_t i = 0, k = 0; i < n; ++i) if (counts[i]) leafNode[i] = int(k++);
        while (queue.size() > 1) {
            Node x = queue.top(); queue.pop();
            Node y = queue.top(); queue.pop();
            int id = int(parent.size());
            parent.push_back(-1);
            parent[x.index] = parent[y.index] = id;
            queue.push({x.weight + y.weight, id});
        }
        int longest = 0;
        for (size_t i = 0; i < n; ++i) {
            if (leafNode[i] < 0) continue;
            int depth = 0;
            for (int p = leafNode[i]; parent[p] >= 0; p = parent[p]) ++depth;
            lengths[i] = uint8_t(depth);
            longest = std::max(longest, depth);
        }
        if (longest <= 15) return lengths;
        // Rounding up keeps a used symbol at 1 or more, so it never loses its code. The loop must
        // end: with all counts at 1, even 298 symbols need no more than 9 bits.
        for (uint32_t& c : counts) if (c) c = (c + 1) / 2;
    }
}

// Canonical codes: by length, then by symbol, as the decoder numbers them.
std::vector<uint32_t> CanonicalCodes(const std::vector<uint8_t>& lengths) {
    uint32_t count[16] = {}, next[16] = {};
    for (uint8_t l : lengths) count[l]++;
    // Unused symbols must not shift the first code. Lengths 2, 1, 2 then give the codes 10, 0 and
    // 11 in binary.
    count[0] = 0;
    for (int l = 1, code = 0; l < 16; ++l) {
        code = (code + count[l - 1]) << 1;
        next[l] = code;
    }
    std::vector<uint32_t> codes(lengths.size());
    for (size_t i = 0; i < lengths.size(); ++i)
        if (lengths[i]) codes[i] = next[lengths[i]]++;
    return codes;
}

struct BitWriter {
    std::vector<uint8_t> bytes;
    uint32_t acc = 0;
    int used = 0;
    void Put(uint32_t value, int bits) {
        for (int i = bits - 1; i >= 0; --i) {
            acc = (acc << 1) | ((value >> i) & 1);
            if (++used == 8) { bytes.push_back(uint8_t(acc)); acc = 0; used = 0; }
        }
    }
    void Finish(bool spareByte) {
        while (used) Put(0, 1);
        if (spareByte) bytes.push_back(0);
    }
};

// The codes of one block: its tables, their lengths and the bit patterns.
struct BlockCodes {
    const Block* block;
    std::vector<Symbol> symbols;
    std::vector<std::vector<uint8_t>> lengths;  // per table index
    std::vector<std::vector<uint32_t>> codes;
};

void PutSymbol(BitWriter& w, const BlockCodes& c, const Symbol& s) {
    const std::vector<uint8_t>& lengths = c.lengths[s.table];
    if (!lengths[s.symbol]) Fail("symbol without a code");
    w.Put(c.codes[s.table][s.symbol], lengths[s.symbol]);
    if (s.extraBits) w.Put(s.extra, s.extraBits);
}

// For audio the answer depends on whose turn it is, so the state passed in must stand exactly at
// the end of this block's symbols.
int SwitchTable(const BlockCodes& c, const State& s) { return c.block->audio ? 3 + s.channel : 0; }
int SwitchSymbol(const BlockCodes& c) { return c.block->audio ? 256 : 269; }

void PutTables(BitWriter& w, State& s, const BlockCodes& c) {
    const Block& b = *c.block;
    w.Put((b.audio ? 2 : 0) | (b.keepPrevious ? 1 : 0), 2);
    // With the old lengths at zero, the deltas below are the lengths themselves.
    if (!b.keepPrevious) std::fill(std::begin(s.oldLengths), std::end(s.oldLengths), 0);
    std::vector<uint8_t> all;
    if (b.audio) {
        w.Put(b.channels - 1, 2);
        for (int ch = 0; ch < b.channels; ++ch) all.insert(all.end(), c.lengths[3 + ch].begin(), c.lengths[3 + ch].end());
    } else {
        for (int t = 0; t < 3; ++t) all.insert(all.end(), c.lengths[t].begin(), c.lengths[t].end());
    }
    // Runs of zeros and repeats where they pay, deltas to the old table elsewhere.
    std::vector<Symbol> level;
    for (size_t i = 0; i < all.size();) {
        size_t run = 1;
        while (i + run < all.size() && all[i + run] == all[i]) ++run;
        if (all[i] == 0 && run >= 11) {
            // A run of 150 zeros becomes 138 with extra 127, then 12 with extra 1.
            size_t n = std::min<size_t>(run, 138);
            level.push_back({0, 18, uint32_t(n - 11), 7});
            i += n;
        } else if (all[i] == 0 && run >= 3) {
            size_t n = std::min<size_t>(run, 10);
            level.push_back({0, 17, uint32_t(n - 3), 3});
            i += n;
        } else if (i > 0 && all[i] == all[i - 1] && run >= 3) {
            // This repeats the length before it, so a run's first value goes out as a delta: seven
            // 5s after another value are one delta and a repeat of six.
            size_t n = std::min<size_t>(run, 6);
            level.push_back({0, 16, uint32_t(n - 3), 2});
            i += n;
        } else {
            // Modulo 16, so a drop fits four bits too: from 12 to 3 is coded as 7, and 12 + 7 is 3
            // again.
            level.push_back({0, (all[i] - s.oldLengths[i]) & 15});
            ++i;
        }
    }
    std::vector<uint32_t> counts(kLevel, 0);
    for (const Symbol& l : level) counts[l.symbol]++;
    std::vector<uint8_t> levelLengths = CodeLengths(counts);
    for (uint8_t l : levelLengths) w.Put(l, 4);
    BlockCodes levelCodes{nullptr, {}, {levelLengths}, {CanonicalCodes(levelLengths)}};
    for (const Symbol& l : level) PutSymbol(w, levelCodes, l);
    std::copy(all.begin(), all.end(), s.oldLengths);
}

}  // namespace

void AddLiterals(std::vector<Op>& ops, std::string_view text) {
    for (char c : text) ops.push_back(Lit(uint8_t(c)));
}

std::vector<EncodedEntry> EncodeSolid(const std::vector<std::vector<Block>>& entries, SolidTables where) {
    // First pass: the symbols of every block, in stream order.
    State s;
    std::vector<std::vector<BlockCodes>> coded(entries.size());
    std::vector<EncodedEntry> out(entries.size());
    for (size_t e = 0; e < entries.size(); ++e) {
        size_t start = s.history.size();
        for (const Block& b : entries[e]) coded[e].push_back({&b, Translate(s, b), {}, {}});
        out[e].unpacked.assign(s.history.begin() + start, s.history.end());
    }
    // A block's table symbol is coded in the block that ends with it; the channel it is
    // read on is the one whose turn it is then, so the second pass replays the channels.
    std::vector<BlockCodes*> order;
    // Pointers are taken only now that every block is in place; a later push_back could move the
    // elements.
    for (auto& entry : coded) for (BlockCodes& c : entry) order.push_back(&c);
    {
        State replay;
        for (size_t i = 0; i < order.size(); ++i) {
            BlockCodes& c = *order[i];
            std::vector<std::vector<uint32_t>> counts = {std::vector<uint32_t>(kMain), std::vector<uint32_t>(kDist),
                                                         std::vector<uint32_t>(kRep)};
            for (int ch = 0; ch < 4; ++ch) counts.push_back(std::vector<uint32_t>(kAudio));
            if (c.block->audio) {
                replay.channels = c.block->channels;
                if (replay.channel >= replay.channels) replay.channel = 0;
            }
            for (const Symbol& sym : c.symbols) {
                counts[sym.table][sym.symbol]++;
                if (sym.table >= 3) replay.channel = (replay.channel + 1) % replay.channels;
            }
            // Every block but the last of the whole stream is followed by new tables, even across
            // entries, so the symbol announcing them needs a code here.
            if (i + 1 < order.size()) counts[SwitchTable(c, replay)][SwitchSymbol(c)]++;
            for (auto& count : counts) c.lengths.push_back(CodeLengths(count));
            if (c.block->audio)
                for (int ch = c.block->channels; ch < 4; ++ch) std::fill(c.lengths[3 + ch].begin(), c.lengths[3 + ch].end(), 0);
            for (auto& l : c.lengths) c.codes.push_back(CanonicalCodes(l));
        }
    }
    // Second pass: the bits.
    State w;
    for (size_t e = 0; e < coded.size(); ++e) {
        BitWriter bits;
        for (size_t b = 0; b < coded[e].size(); ++b) {
            BlockCodes& c = coded[e][b];
            bool leading = b == 0 && e > 0 && where == SolidTables::Leading;
            if (b > 0 || leading) {
                BlockCodes& before = b > 0 ? coded[e][b - 1] : coded[e - 1].back();
                // Written with the old block's codes and before the channel count changes below,
                // since a decoder has nothing newer at this point.
                PutSymbol(bits, before, {SwitchTable(before, w), SwitchSymbol(before)});
            }
            // With trailing tables, a continuing entry starts straight with symbols: its tables
            // went out at the end of the entry before.
            if (b > 0 || e == 0 || leading) PutTables(bits, w, c);
            if (c.block->audio) {
                w.channels = c.block->channels;
                if (w.channel >= w.channels) w.channel = 0;
            }
            for (const Symbol& sym : c.symbols) {
                PutSymbol(bits, c, sym);
                if (sym.table >= 3) w.channel = (w.channel + 1) % w.channels;
            }
        }
        // Checked before the code below, or the next round, reaches for the neighbour's first or
        // last block.
        if (e + 1 < coded.size() && (coded[e].empty() || coded[e + 1].empty())) Fail("solid entries need blocks");
        bool trailing = e + 1 < coded.size() && where == SolidTables::Trailing;
        if (trailing) {
            BlockCodes& last = coded[e].back();
            PutSymbol(bits, last, {SwitchTable(last, w), SwitchSymbol(last)});
            PutTables(bits, w, coded[e + 1][0]);
        }
        // unar looks a few bits past the last symbol of a stream: a spare zero byte, except
        // after trailing tables, where it would leave five bytes for another symbol.
        bits.Finish(!trailing);
        out[e].packed = std::move(bits.bytes);
    }
    return out;
}

}  // namespace rar20test
