// Test helpers: RAR archives built field by field, and `unar` as an independent decoder.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace rartest {

struct Entry {
    std::string name;
    std::vector<uint8_t> packed;
    uint32_t unpackedSize = 0;
    uint32_t crc = 0;
    uint16_t flags = 0x8080;  // packed size follows; 1 MiB dictionary
    uint8_t unpackVersion = 20;
    uint8_t method = 0x33;
};

// Marker, main header with these flags, the entries and an end block; header CRCs correct.
std::vector<uint8_t> BuildArchive(const std::vector<Entry>& entries, uint16_t archiveFlags = 0);
// A compressed entry for the bytes it stands for (CRC and sizes filled in).
Entry CompressedEntry(std::string name, std::vector<uint8_t> packed, const std::vector<uint8_t>& unpacked);

bool UnarAvailable();
// What `unar` extracts from the archive, by file name; nullopt when it reports an error.
std::optional<std::map<std::string, std::vector<uint8_t>>> UnarExtract(const std::vector<uint8_t>& archive);

}  // namespace rartest
