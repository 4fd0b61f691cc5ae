// tindervale-archive: lists, extracts and packs the asset archives with the saver's own reader.
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "archive/archive.h"
#include "tools/rar_writer.h"

namespace {

// Exit statuses: main returns whatever the chosen command returns, so scripts can tell a failed
// command from a mistyped one.
constexpr int kOk = 0, kFailed = 1, kUsage = 2;

int Usage() {
    std::fputs("usage: tindervale-archive list ARCHIVE\n"
               "       tindervale-archive extract ARCHIVE NAME OUTFILE\n"
               "       tindervale-archive extract ARCHIVE [-d DIR] [NAME...]\n"
               "       tindervale-archive pack OUT.rar DIR\n",
               stderr);
    return kUsage;
}

// The whole file in one read: the archives are a few megabytes and read from start to end.
bool ReadFile(const char* path, std::vector<uint8_t>* out) {
    // Opening at the end makes tellg below give the file's size.
    std::ifstream file(path, std::ios::binary | std::ios::ate);
    if (!file) return false;
    const std::streamoff size = file.tellg();
    // tellg gives -1 on failure. The upper limit protects the callers' casts to uint32_t: a file
    // of 4294967297 bytes would otherwise become a cursor of size 1.
    if (size < 0 || uint64_t(size) > 0xFFFFFFFFu) return false;
    out->resize(size_t(size));
    file.seekg(0);
    return bool(file.read(reinterpret_cast<char*>(out->data()), size));
}

// A failed open makes the write a no-op and leaves the stream failed. Closing before the test
// flushes the buffer, so a full disk is reported as well.
bool WriteFile(const char* path, const uint8_t* data, size_t size) {
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file.write(reinterpret_cast<const char*>(data), std::streamsize(size));
    file.close();
    return bool(file);
}

// The archive's bytes and its file headers; says why on stderr when it cannot.
bool ReadArchiveFile(const char* path, std::vector<uint8_t>* bytes, std::vector<RarEntryInfo>* entries) {
    if (!ReadFile(path, bytes)) {
        std::fprintf(stderr, "tindervale-archive: %s: cannot be read\n", path);
        return false;
    }
    ArchiveCursor cursor{bytes->data(), uint32_t(bytes->size()), 0};
    if (!ListRarEntries(cursor, entries)) {
        std::fprintf(stderr, "tindervale-archive: %s: not a RAR archive\n", path);
        return false;
    }
    return true;
}

int List(const char* path) {
    std::vector<uint8_t> bytes;
    std::vector<RarEntryInfo> entries;
    if (!ReadArchiveFile(path, &bytes, &entries)) return kFailed;
    for (const RarEntryInfo& e : entries)
        std::printf("%s\t%u\t%u\t0x%02X\t%08X\n", e.name.c_str(), e.packedSize, e.unpackedSize,
                    unsigned(e.method), e.crc);
    return kOk;
}

// The entry is unpacked in memory before the output is opened, so a missing or damaged entry
// leaves an existing file untouched. The output path comes from the command line and needs no
// SafeRelativePath.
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

// An entry's name as a path below the output folder, or empty when it would lead out of it
// (an absolute name, a ".." step): names come from the archive and are not trusted.
std::filesystem::path SafeRelativePath(std::string name) {
    // On Linux a backslash is an ordinary character, so "..\x" would pass as one harmless-looking
    // step; as "../x" its first step is caught below.
    for (char& c : name)
        if (c == '\\') c = '/';
    std::filesystem::path path(name);
    if (name.empty() || path.is_absolute()) return {};
    // A ".." is refused wherever it stands, even in "a/../b", which would stay inside the folder.
    for (const auto& part : path)
        if (part == "..") return {};
    return path.lexically_normal();
}

// All three bits must be set: flags of 0x20 give 0x20 after the mask and are not a folder.
bool IsFolder(const RarEntryInfo& entry) { return (entry.flags & 0xE0) == 0xE0; }

// Every entry (or the named ones) below `dir`, in one pass over one read of the archive.
int ExtractAll(const char* path, const std::filesystem::path& dir, const std::vector<std::string>& names) {
    std::vector<uint8_t> bytes;
    std::vector<RarEntryInfo> entries;
    if (!ReadArchiveFile(path, &bytes, &entries)) return kFailed;
    ArchiveCursor cursor{bytes.data(), uint32_t(bytes.size()), 0};
    // Named entries replace the listing with stubs that carry only a name, which is all the loop
    // needs to look them up. A name absent from the archive therefore fails at extraction, with
    // its own message.
    if (!names.empty()) {
        std::vector<RarEntryInfo> chosen;
        for (const std::string& name : names) {
            RarEntryInfo wanted;
            wanted.name = name;
            chosen.push_back(wanted);
        }
        entries = std::move(chosen);
    }
    // One bad entry does not stop the rest; it only turns the final status into kFailed.
    int result = kOk;
    std::error_code error;
    for (const RarEntryInfo& e : entries) {
        const std::filesystem::path relative = SafeRelativePath(e.name);
        if (relative.empty()) {
            std::fprintf(stderr, "tindervale-archive: %s: entry %s would land outside %s: skipped\n", path,
                         e.name.c_str(), dir.c_str());
            result = kFailed;
            continue;
        }
        const std::filesystem::path target = dir / relative;
        // Stubs made from the command line have no flags read from the archive, so the folder test
        // applies only to a full listing.
        if (names.empty() && IsFolder(e)) {
            std::filesystem::create_directories(target, error);
            continue;
        }
        AssetBytes entry;
        // Each lookup starts at the beginning again, so names may be given in any order, whatever
        // position the previous lookup left.
        cursor.position = 0;
        if (!ExtractRarEntry(cursor, e.name, {}, &entry)) {
            std::fprintf(stderr, "tindervale-archive: %s: no entry %s (or it is damaged)\n", path, e.name.c_str());
            result = kFailed;
            continue;
        }
        // An entry's folder may be listed later or not chosen at all. The error code only prevents
        // an exception; if the folder is still missing, WriteFile fails and reports it.
        if (target.has_parent_path()) std::filesystem::create_directories(target.parent_path(), error);
        if (!WriteFile(target.c_str(), entry.data.get(), entry.size)) {
            std::fprintf(stderr, "tindervale-archive: %s: cannot be written\n", target.c_str());
            result = kFailed;
        }
    }
    return result;
}

// The whole archive is built in memory and OUT.rar is opened last, so a failure while collecting
// or packing does not truncate an existing archive.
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
    // "extract A NAME OUT" and "extract A -d DIR" both have argc 5; only the "-d" tells them
    // apart.
    if (command == "extract" && argc == 5 && std::strcmp(argv[3], "-d") != 0)
        return Extract(argv[2], argv[3], argv[4]);
    // With argc 3 the name range is empty and everything goes to the current folder. "extract
    // a.rar -d out x y" has argc 7, so the names are argv[5] and argv[6]; with argc 5 none remain
    // and everything is extracted.
    if (command == "extract" && (argc == 3 || (argc >= 5 && std::strcmp(argv[3], "-d") == 0)))
        return ExtractAll(argv[2], argc == 3 ? "." : argv[4], {argv + (argc == 3 ? 3 : 5), argv + argc});
    if (command == "pack" && argc == 4) return Pack(argv[2], argv[3]);
    return Usage();
}
