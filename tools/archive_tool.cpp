// tindervale-archive: lists, extracts and packs the asset archives with the saver's own reader.
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "archive/archive.h"
#include "archive/rar_writer.h"

namespace {

constexpr int kOk = 0, kFailed = 1, kUsage = 2;

int Usage() {
    std::fputs("usage: tindervale-archive list ARCHIVE\n"
               "       tindervale-archive extract ARCHIVE NAME OUTFILE\n"
               "       tindervale-archive pack OUT.rar DIR\n",
               stderr);
    return kUsage;
}

bool ReadFile(const char* path, std::vector<uint8_t>* out) {
    std::ifstream file(path, std::ios::binary);
    if (!file) return false;
    out->assign(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
    return !file.bad() && out->size() <= 0xFFFFFFFFu;
}

bool WriteFile(const char* path, const uint8_t* data, size_t size) {
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file.write(reinterpret_cast<const char*>(data), std::streamsize(size));
    file.close();
    return bool(file);
}

int List(const char* path) {
    std::vector<uint8_t> bytes;
    if (!ReadFile(path, &bytes)) {
        std::fprintf(stderr, "tindervale-archive: %s: cannot be read\n", path);
        return kFailed;
    }
    ArchiveCursor cursor{bytes.data(), uint32_t(bytes.size()), 0};
    std::vector<RarEntryInfo> entries;
    if (!ListRarEntries(cursor, &entries)) {
        std::fprintf(stderr, "tindervale-archive: %s: not a RAR archive\n", path);
        return kFailed;
    }
    for (const RarEntryInfo& e : entries)
        std::printf("%s\t%u\t%u\t0x%02X\t%08X\n", e.name.c_str(), e.packedSize, e.unpackedSize,
                    unsigned(e.method), e.crc);
    return kOk;
}

int Extract(const char* path, const char* name, const char* outPath) {
    std::vector<uint8_t> bytes;
    if (!ReadFile(path, &bytes)) {
        std::fprintf(stderr, "tindervale-archive: %s: cannot be read\n", path);
        return kFailed;
    }
    ArchiveCursor cursor{bytes.data(), uint32_t(bytes.size()), 0};
    AssetBytes entry;
    if (!ExtractRarEntry(cursor, name, {}, &entry)) {
        std::fprintf(stderr, "tindervale-archive: %s: no entry %s (or it is damaged)\n", path, name);
        return kFailed;
    }
    if (!WriteFile(outPath, entry.data.get(), entry.size)) {
        std::fprintf(stderr, "tindervale-archive: %s: cannot be written\n", outPath);
        return kFailed;
    }
    return kOk;
}

int Pack(const char* outPath, const char* dir) {
    std::vector<PackEntry> entries;
    std::string error;
    if (!CollectPackEntries(dir, &entries, &error)) {
        std::fprintf(stderr, "tindervale-archive: %s\n", error.c_str());
        return kFailed;
    }
    std::vector<uint8_t> archive = PackStoredArchive(entries);
    if (archive.empty()) {
        std::fprintf(stderr, "tindervale-archive: %s: a name or file is too large for the format\n", dir);
        return kFailed;
    }
    if (!WriteFile(outPath, archive.data(), archive.size())) {
        std::fprintf(stderr, "tindervale-archive: %s: cannot be written\n", outPath);
        return kFailed;
    }
    return kOk;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) return Usage();
    std::string command = argv[1];
    if (command == "list" && argc == 3) return List(argv[2]);
    if (command == "extract" && argc == 5) return Extract(argv[2], argv[3], argv[4]);
    if (command == "pack" && argc == 4) return Pack(argv[2], argv[3]);
    return Usage();
}
