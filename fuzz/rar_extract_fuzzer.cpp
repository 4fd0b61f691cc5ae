// Feeds arbitrary bytes to the RAR reader. An input that starts with the RAR marker is an
// archive: every listed entry is extracted (walking, copying and decompressing whatever the
// headers claim), then an absent name walks to the end. Any other input is the packed data
// of two entries of a solid archive, so that the decompressor sees raw bytes at once: the
// second entry decodes the same bytes again on the first one's window and tables.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#include "archive/archive.h"
#include "os/byte_writer.h"

namespace {

const uint8_t kMarker[7] = {0x52, 0x61, 0x72, 0x21, 0x1A, 0x07, 0x00};

std::vector<uint8_t> SolidPair(const uint8_t* packed, uint32_t packedSize, uint32_t unpackedSize) {
    os::ByteWriter w;
    std::vector<uint8_t>& out = w.bytes;
    w.Bytes(kMarker, 7);
    const uint8_t mainHeader[13] = {0, 0, 0x73, 0x08, 0, 13, 0, 0, 0, 0, 0, 0, 0};
    out.insert(out.end(), mainHeader, mainHeader + 13);
    for (uint16_t flags : {0x8080, 0x8090}) {
        w.U16(0);
        out.push_back(0x74);
        w.U16(flags);
        w.U16(33);
        w.U32(packedSize);
        w.U32(unpackedSize);
        out.push_back(2);
        w.U32(0);  // CRC: the check fails, the decoding has happened by then
        w.U32(0);
        out.push_back(20);
        out.push_back(0x33);
        w.U16(1);
        w.U32(0x20);
        out.push_back(flags == 0x8080 ? 'a' : 'b');
        out.insert(out.end(), packed, packed + packedSize);
    }
    return std::move(w.bytes);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 0xFFFFFF) return 0;
    if (size >= 7 && std::memcmp(data, kMarker, 7) == 0) {
        ArchiveCursor cursor{data, uint32_t(size), 0};
        std::vector<RarEntryInfo> entries;
        ListRarEntries(cursor, &entries);
        size_t tried = 0;
        for (const RarEntryInfo& e : entries) {
            if (++tried > 4) break;
            AssetBytes out;
            ExtractRarEntry(cursor, e.name, {}, &out);
        }
        AssetBytes none;
        ExtractRarEntry(cursor, "no such entry", {}, &none);
        return 0;
    }
    if (size < 2) return 0;
    uint32_t unpackedSize = uint32_t(data[0] | data[1] << 8) * 32;  // up to 2 MiB: the window wraps
    std::vector<uint8_t> archive = SolidPair(data + 2, uint32_t(size - 2), unpackedSize);
    // An exact-size copy so that any read past the end is caught.
    std::unique_ptr<uint8_t[]> exact(new uint8_t[archive.size()]);
    std::memcpy(exact.get(), archive.data(), archive.size());
    ArchiveCursor cursor{exact.get(), uint32_t(archive.size()), 0};
    AssetBytes out;
    ExtractRarEntry(cursor, "b", {}, &out);
    return 0;
}
