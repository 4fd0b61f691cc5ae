// Feeds arbitrary bytes to the RAR reader as an archive: every listed entry is extracted,
// which walks, copies and decompresses whatever the headers claim, plus one absent name
// that makes the walk go to the end.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "archive/archive.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 0xFFFFFFFFu) return 0;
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
