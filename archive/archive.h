// The resource archive: resources embedded in the executable, the RAR reader and the asset
// pack through which every asset is obtained by name.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

// ---------------------------------------------------------------------------- resources
// A read-only view of one embedded resource; the bytes live for the whole run.
struct ResourceBlob {
    const uint8_t* data = nullptr;
    uint32_t size = 0;
};

// The resource of that type name (compared without regard to case) and id, or the empty
// blob when there is none.
ResourceBlob FindResourceBlob(std::string_view type, int32_t id);

// ---------------------------------------------------------------------------- asset bytes
// A caller-owned copy of one archive entry. Null data and size 0 mean "not found"; an
// empty entry (a folder) has data and size 0.
struct AssetBytes {
    std::unique_ptr<uint8_t[]> data;
    uint32_t size = 0;
    explicit operator bool() const { return data != nullptr; }
};

// ---------------------------------------------------------------------------- checksums
// The reflected CRC-32 of zip and RAR (polynomial 0xEDB88320). Pass the previous result as
// `crc` to continue a running checksum; 0 starts a new one.
uint32_t Crc32(const uint8_t* data, size_t size, uint32_t crc = 0);
// Copies size bytes to dst (not overlapping src) and returns Crc32 of them, in one pass.
uint32_t CopyWithCrc32(uint8_t* dst, const uint8_t* src, size_t size, uint32_t crc = 0);

// ---------------------------------------------------------------------------- RAR reader
// An archive held in memory and the reader's position in it.
struct ArchiveCursor {
    const uint8_t* data = nullptr;
    uint32_t size = 0;
    uint32_t position = 0;
};

// Copies exactly n bytes at the position and advances it, or copies nothing and returns 0
// when n is 0 or fewer than n bytes remain.
uint32_t ReadArchive(ArchiveCursor& cursor, void* out, uint32_t n);

// Walks the archive from its first byte to the entry called `name` (letter case ignored,
// "\", "/" and "_" alike), copies or decompresses it into a new buffer and checks its
// CRC-32. Every failure (bad archive, unknown version, damaged data) reports the entry as
// absent: false and an empty `out`. The RAR 2.0 cipher is not supported, so `password` is
// accepted for the interface only and encrypted entries fail their CRC check.
bool ExtractRarEntry(ArchiveCursor& cursor, std::string_view name, std::string_view password,
                     AssetBytes* out);

// One file header as the reader sees it (names cut to the 259 bytes that are compared).
struct RarEntryInfo {
    std::string name;
    uint16_t flags = 0;
    uint32_t packedSize = 0;
    uint32_t unpackedSize = 0;
    uint32_t crc = 0;
    uint8_t unpackVersion = 0;
    uint8_t method = 0;
};

// Every file header in archive order; false when the marker or the main header is missing.
bool ListRarEntries(ArchiveCursor& cursor, std::vector<RarEntryInfo>* out);

// ---------------------------------------------------------------------------- asset pack
// The two embedded archives every asset comes from; the main one is searched first.
struct AssetPack {
    ResourceBlob mainArchive;
    ResourceBlob overlayArchive;
};
extern AssetPack gAssetPack;

// Logs which of the loose files "Base/Data.pak" and "Base/Base.rar" are missing (nothing
// else depends on them) and opens the pack over "MEDIADATA" 148 (main) and 150 (overlay).
void OpenAssetPack();
// The same over given archives, without looking at the working directory.
void OpenAssetPack(ResourceBlob mainArchive, ResourceBlob overlayArchive);

// A fresh copy of the asset "Folder/file.ext" from the main, else the overlay archive; null
// data and size 0 when neither holds it. Nothing is logged either way.
AssetBytes GetAsset(std::string_view name);
