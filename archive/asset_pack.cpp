/*
 * Serves assets by name from two RAR archives held as resource blobs. Opening stores both blobs in
 * gAssetPack, which GetAsset reads on each call, so opening must come first; the two disk files
 * are merely probed and a missing one logged.
 */
#include <cstdio>

#include "archive/archive.h"
#include "os/os.h"

AssetPack gAssetPack;

namespace {

// Only whether the file can be opened matters; nothing is read from it.
bool FileOpens(const char* path) {
    std::FILE* f = std::fopen(path, "rb");
    if (!f) return false;
    std::fclose(f);
    return true;
}

}  // namespace

void OpenAssetPack() {
    if (!FileOpens("Base/Data.pak")) os::LogLine("Data.pak not found");
    if (!FileOpens("Base/Base.rar")) os::LogLine("Base.rar not found");
    OpenAssetPack(FindResourceBlob("MediaData", 148), FindResourceBlob("MediaData", 150));
}

void OpenAssetPack(ResourceBlob mainArchive, ResourceBlob overlayArchive) {
    gAssetPack.mainArchive = mainArchive;
    gAssetPack.overlayArchive = overlayArchive;
}

AssetBytes GetAsset(std::string_view name) {
    // The main archive wins when both hold the name; the overlay is also tried when extraction
    // from the main one fails.
    for (const ResourceBlob& blob : {gAssetPack.mainArchive, gAssetPack.overlayArchive}) {
        ArchiveCursor cursor{blob.data, blob.size, 0};
        AssetBytes bytes;
        if (ExtractRarEntry(cursor, name, {}, &bytes)) return bytes;
    }
    return {};
}
