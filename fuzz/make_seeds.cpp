// Writes a starting corpus for the RAR fuzzer: small archives that reach every part of the
// reader (stored entries, each kind of RAR 2.0 symbol, multimedia mode, solid runs).
#include <cmath>
#include <cstdio>
#include <string>

#include "archive/archive.h"
#include "archive/rar_writer.h"
#include "tests/archive/rar20_writer.h"
#include "tests/archive/rar_test_support.h"

using namespace rar20test;

namespace {

void Write(const std::string& dir, const std::string& name, const std::vector<uint8_t>& bytes) {
    std::string path = dir + "/" + name;
    if (std::FILE* f = std::fopen(path.c_str(), "wb")) {
        std::fwrite(bytes.data(), 1, bytes.size(), f);
        std::fclose(f);
    }
}

// The fuzzer's other input form: two bytes of unpacked size / 32, then one packed stream.
void WriteRaw(const std::string& dir, const std::string& name, const EncodedEntry& e) {
    uint32_t units = uint32_t((e.unpacked.size() + 31) / 32);
    std::vector<uint8_t> raw = {uint8_t(units), uint8_t(units >> 8)};
    raw.insert(raw.end(), e.packed.begin(), e.packed.end());
    Write(dir, name, raw);
}

std::vector<uint8_t> Archive(const std::vector<EncodedEntry>& encoded) {
    std::vector<rartest::Entry> records;
    for (size_t i = 0; i < encoded.size(); ++i) {
        records.push_back(rartest::CompressedEntry("e" + std::to_string(i), encoded[i].packed, encoded[i].unpacked));
        if (i > 0) records.back().flags |= 0x0010;
    }
    return rartest::BuildArchive(records, encoded.size() > 1 ? 0x0008 : 0);
}

Block Lz(std::vector<Op> ops, bool keep = false) { return {false, 1, keep, std::move(ops)}; }
Block Sound(int channels, int frames) {
    Block b{true, channels, false, {}};
    for (int f = 0; f < frames; ++f)
        for (int c = 0; c < channels; ++c) b.ops.push_back(Audio(uint8_t(128 + 90 * std::sin(0.1 * f * (c + 1)))));
    return b;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fputs("usage: make_seeds DIR\n", stderr);
        return 2;
    }
    std::string dir = argv[1];
    Write(dir, "stored.rar", PackStoredArchive({{"Textures", {}, true}, {"Textures\\a.tga", {1, 2, 3}, false}, {"b", {4}, false}}));

    std::vector<Op> copies;
    AddLiterals(copies, "literals, then every kind of copy: ");
    for (uint32_t d : {1u, 5u, 9u, 17u, 33u, 65u, 129u, 200u}) copies.push_back(Short(d));
    copies.push_back(Match(30, 10));
    copies.push_back(RepeatLast());
    for (uint32_t slot = 0; slot < 4; ++slot) copies.push_back(Recent(slot, 6));
    Write(dir, "copies.rar", Archive({Encode({Lz(copies)})}));
    WriteRaw(dir, "copies.bin", Encode({Lz(copies)}));

    std::vector<Op> again;
    AddLiterals(again, "A SECOND TABLE ");
    again.push_back(Match(10, 5));
    Write(dir, "rereads.rar", Archive({Encode({Lz(copies), Lz(again, true), Lz(copies)})}));

    WriteRaw(dir, "rereads.bin", Encode({Lz(copies), Lz(again, true), Lz(copies)}));
    for (int channels : {1, 2, 4}) {
        EncodedEntry sound = Encode({Sound(channels, 200 / channels), Lz(again, true)});
        Write(dir, "audio" + std::to_string(channels) + ".rar", Archive({sound}));
        WriteRaw(dir, "audio" + std::to_string(channels) + ".bin", sound);
    }

    for (SolidTables where : {SolidTables::Leading, SolidTables::Trailing})
        Write(dir, where == SolidTables::Leading ? "solid-leading.rar" : "solid-trailing.rar",
              Archive(EncodeSolid({{Lz(copies)}, {Lz({Match(40, 60)}), Sound(2, 40)}}, where)));
    return 0;
}
