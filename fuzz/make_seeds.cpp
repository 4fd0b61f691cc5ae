// Writes a starting corpus for the binary readers' fuzzers, one folder each: small archives
// that reach every part of the RAR reader (stored entries, each kind of RAR 2.0 symbol,
// multimedia mode, solid runs), and small images of every layout the decoders take.
#include <sys/stat.h>

#include <cmath>
#include <cstdio>
#include <string>

#include "archive/archive.h"
#include "tests/support/image_fixtures.h"
#include "tests/support/rar20_writer.h"
#include "tests/support/rar_test_support.h"
#include "tools/rar_writer.h"

using namespace rar20test;

namespace {

// A file that cannot be opened is skipped silently, so main and WriteImages make each folder
// before writing into it.
void Write(const std::string& dir, const std::string& name, const std::vector<uint8_t>& bytes) {
    std::string path = dir + "/" + name;
    if (std::FILE* f = std::fopen(path.c_str(), "wb")) {
        std::fwrite(bytes.data(), 1, bytes.size(), f);
        std::fclose(f);
    }
}

// The fuzzer's other input form: two bytes of unpacked size / 32, then one packed stream.
void WriteRaw(const std::string& dir, const std::string& name, const EncodedEntry& e) {
    // Rounds up, so the size the fuzzer rebuilds is never short of the real one: 33 bytes give 2
    // units, read back as 64. The low byte goes first, as the fuzzer reads it, and two bytes hold
    // at most 65535 units.
    uint32_t units = uint32_t((e.unpacked.size() + 31) / 32);
    std::vector<uint8_t> raw = {uint8_t(units), uint8_t(units >> 8)};
    raw.insert(raw.end(), e.packed.begin(), e.packed.end());
    Write(dir, name, raw);
}

// Packs the entries in order as e0, e1 and so on. With more than one, the archive is marked solid
// and each entry after the first is flagged as continuing it, so the order given must be the order
// they were encoded in.
std::vector<uint8_t> Archive(const std::vector<EncodedEntry>& encoded) {
    std::vector<rartest::Entry> records;
    for (size_t i = 0; i < encoded.size(); ++i) {
        records.push_back(rartest::CompressedEntry("e" + std::to_string(i), encoded[i].packed, encoded[i].unpacked));
        if (i > 0) records.back().flags |= 0x0010;
    }
    return rartest::BuildArchive(records, encoded.size() > 1 ? 0x0008 : 0);
}

Block Lz(std::vector<Op> ops, bool keep = false) { return {false, 1, keep, std::move(ops)}; }
// Samples are interleaved, one per channel in each frame. Channel c swings c + 1 times as fast as
// channel 0, so the channels differ, and 128 plus or minus 90 stays between 38 and 218, inside a
// byte.
Block Sound(int channels, int frames) {
    Block b{true, channels, false, {}};
    for (int f = 0; f < frames; ++f)
        for (int c = 0; c < channels; ++c) b.ops.push_back(Audio(uint8_t(128 + 90 * std::sin(0.1 * f * (c + 1)))));
    return b;
}

// A few pixels of a gradient in the given bytes per pixel.
std::vector<uint8_t> Gradient(int width, int height, int bytesPerPixel) {
    std::vector<uint8_t> pixels;
    // The cast wraps at 256: 11, 48, 85 up to 233, then 270 becomes 14. As 37 is odd, no value
    // repeats within 256 bytes.
    for (int i = 0; i < width * height * bytesPerPixel; ++i) pixels.push_back(uint8_t(i * 37 + 11));
    return pixels;
}

void WriteImages(const std::string& dir) {
    using fixtures::Tga;
    const std::string tga = dir + "/tga", bmp = dir + "/bmp", jpeg = dir + "/jpeg";
    // The results are ignored, so folders left by an earlier run are reused.
    for (const std::string& d : {tga, bmp, jpeg}) mkdir(d.c_str(), 0755);

    Write(tga, "rgb24.tga", Tga(2, 3, 2, 24, Gradient(3, 2, 3)));
    Write(tga, "rgba32-id.tga", Tga(2, 2, 2, 32, Gradient(2, 2, 4), 5));
    Write(tga, "rgb16.tga", Tga(2, 4, 1, 16, Gradient(4, 1, 2)));
    // Run-length packets: a run of three, then two literal pixels.
    Write(tga, "rle24.tga", Tga(10, 5, 1, 24, {0x82, 1, 2, 3, 0x01, 4, 5, 6, 7, 8, 9}));
    // One packet byte, 0x83, repeats a pixel (0x83 & 0x7F) + 1 = 4 times, so a single run crosses
    // from the first row into the second.
    Write(tga, "rle32.tga", Tga(10, 2, 2, 32, {0x83, 1, 2, 3, 4}));

    using fixtures::BmpSpec;
    // Rounds a row up to whole bytes: 5 pixels of 4 bits are 20 bits, so 3 bytes. Rows are not
    // padded here to the format's four-byte boundary.
    auto rows = [](int width, int height, int bits) {
        std::vector<fixtures::Bytes> out;
        for (int y = 0; y < height; ++y) out.push_back(Gradient((width * bits + 7) / 8, 1, 1));
        return out;
    };
    Write(bmp, "rgb24.bmp", fixtures::Bmp({.width = 3, .height = 2, .bits = 24, .rows = rows(3, 2, 24)}));
    // A negative height marks rows stored top first; the row count passed beside it stays
    // positive.
    Write(bmp, "topdown32.bmp", fixtures::Bmp({.width = 2, .height = -2, .bits = 32, .rows = rows(2, 2, 32)}));
    Write(bmp, "rgb16.bmp", fixtures::Bmp({.width = 3, .height = 1, .bits = 16, .rows = rows(3, 1, 16)}));
    Write(bmp, "fields565.bmp", fixtures::Bmp({.width = 2, .height = 2, .bits = 16, .compression = 3,
                                               .masks = {0xF800, 0x07E0, 0x001F}, .rows = rows(2, 2, 16)}));
    // The 108-byte header has the masks among its own fields, where the shorter one above is
    // followed by them.
    Write(bmp, "fields-v4.bmp", fixtures::Bmp({.infoSize = 108, .width = 2, .height = 1, .bits = 32, .compression = 3,
                                               .masks = {0xFF0000, 0xFF00, 0xFF}, .rows = rows(2, 1, 32)}));
    // Two colours are declared, but the 8-bit rows start with indices 11 and 48, so these seeds
    // also lead the decoder past the end of the palette.
    for (uint16_t bits : {1, 4, 8}) {
        Write(bmp, "palette" + std::to_string(bits) + ".bmp",
              fixtures::Bmp({.width = 5, .height = 2, .bits = bits, .colorsUsed = 2,
                             .palette = {0x102030, 0xA0B0C0}, .rows = rows(5, 2, bits)}));
    }
    // The 12-byte header has no field for the number of colours used, so none is set.
    Write(bmp, "core8.bmp", fixtures::Bmp({.infoSize = 12, .width = 2, .height = 2, .bits = 8,
                                           .palette = {0xFF0000, 0x00FF00}, .rows = rows(2, 2, 8)}));

    // 9 by 5 is no multiple of the 8-pixel block, so blocks are cut at the right and bottom edges;
    // the grey image fills exactly one.
    Write(jpeg, "baseline.jpg", fixtures::EncodeJpeg(9, 5, 3, Gradient(9, 5, 3), false));
    Write(jpeg, "progressive.jpg", fixtures::EncodeJpeg(9, 5, 3, Gradient(9, 5, 3), true));
    Write(jpeg, "grey.jpg", fixtures::EncodeJpeg(8, 8, 1, Gradient(8, 8, 1), false));
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fputs("usage: make_seeds DIR\n", stderr);
        return 2;
    }
    // Must come first: mkdir makes one level only, and the folders below go inside this one.
    mkdir(argv[1], 0755);
    WriteImages(argv[1]);
    std::string dir = std::string(argv[1]) + "/rar_extract";
    mkdir(dir.c_str(), 0755);
    Write(dir, "stored.rar", PackStoredArchive({{"Textures", {}, true}, {"Textures\\a.tga", {1, 2, 3}, false}, {"b", {4}, false}}));

    std::vector<Op> copies;
    AddLiterals(copies, "literals, then every kind of copy: ");
    // One distance from each of the eight ranges a RAR 2.0 short copy can code.
    for (uint32_t d : {1u, 5u, 9u, 17u, 33u, 65u, 129u, 200u}) copies.push_back(Short(d));
    copies.push_back(Match(30, 10));
    // The repeat and the four recent slots refer back to earlier copies, so they must follow them.
    copies.push_back(RepeatLast());
    for (uint32_t slot = 0; slot < 4; ++slot) copies.push_back(Recent(slot, 6));
    Write(dir, "copies.rar", Archive({Encode({Lz(copies)})}));
    WriteRaw(dir, "copies.bin", Encode({Lz(copies)}));

    std::vector<Op> again;
    AddLiterals(again, "A SECOND TABLE ");
    again.push_back(Match(10, 5));
    // The middle block alone is built with keep set, and the first block's symbols return after
    // it, so the reader changes tables twice within one entry.
    Write(dir, "rereads.rar", Archive({Encode({Lz(copies), Lz(again, true), Lz(copies)})}));

    WriteRaw(dir, "rereads.bin", Encode({Lz(copies), Lz(again, true), Lz(copies)}));
    for (int channels : {1, 2, 4}) {
        // 200 samples in total whatever the channel count, then a text block, so the reader must
        // also leave multimedia mode.
        EncodedEntry sound = Encode({Sound(channels, 200 / channels), Lz(again, true)});
        Write(dir, "audio" + std::to_string(channels) + ".rar", Archive({sound}));
        WriteRaw(dir, "audio" + std::to_string(channels) + ".bin", sound);
    }

    // The second entry opens with a copy and no literals, so it can only draw on what the first
    // one left in the window.
    for (SolidTables where : {SolidTables::Leading, SolidTables::Trailing})
        Write(dir, where == SolidTables::Leading ? "solid-leading.rar" : "solid-trailing.rar",
              Archive(EncodeSolid({{Lz(copies)}, {Lz({Match(40, 60)}), Sound(2, 40)}}, where)));
    return 0;
}
