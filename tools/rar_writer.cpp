/*
 * Turns a directory tree into an uncompressed RAR archive held in memory, in two steps that share
 * only a list of entries. CollectPackEntries walks the disk, reads the files and sorts the list;
 * PackStoredArchive then writes the entries in the order it is given and touches no disk. Sorted
 * names and a constant file time keep the output repeatable.
 */
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <system_error>

#include "archive/archive.h"
#include "archive/rar_layout.h"
#include "os/byte_writer.h"
#include "tools/rar_writer.h"

namespace {

// 2000-01-01 00:00:00 as a DOS date and time: packing the same tree twice gives the same bytes.
constexpr uint32_t kFixedFileTime = ((2000u - 1980u) << 25) | (1u << 21) | (1u << 16);

}  // namespace

std::vector<uint8_t> PackStoredArchive(const std::vector<PackEntry>& entries) {
    os::ByteWriter w;
    rar::WriteMarkerAndMainHeader(w, 0);  // not solid, no comment, no lock
    for (const PackEntry& e : entries) {
        // Both arms of the choice below are const lvalues, so the reference binds without copying
        // the file's bytes. Any bytes set on a folder entry are ignored.
        const std::vector<uint8_t> none;
        const std::vector<uint8_t>& bytes = e.folder ? none : e.bytes;
        // The name shares a 16-bit limit with the fixed part of the header, and the data size must
        // fit 32 bits. One entry over either limit discards the whole archive.
        if (e.name.size() > 0xFFFF - rar::kFileHeaderSize || bytes.size() > 0xFFFFFFFFu) return {};
        const uint32_t size = uint32_t(bytes.size());
        rar::FileHeader h;
        h.flags = e.folder ? (rar::kLongBlock | rar::kFileIsFolder) : rar::kLongBlock;
        // Stored data is not compressed, so both sizes are equal.
        h.packedSize = h.unpackedSize = size;
        h.crc = size ? Crc32(bytes.data(), size) : 0;
        h.fileTime = kFixedFileTime;
        h.attributes = e.folder ? rar::kFolderAttributes : rar::kFileAttributes;
        h.name = e.name;
        rar::WriteFileHeader(w, h);
        w.Bytes(bytes.data(), bytes.size());
    }
    rar::WriteEndBlock(w);
    // A member is not moved implicitly on return; without the move the whole archive would be
    // copied.
    return std::move(w.bytes);
}

// On failure `out` may hold the entries gathered so far, so use it only after true.
bool CollectPackEntries(const std::string& dir, std::vector<PackEntry>* out, std::string* error) {
    namespace fs = std::filesystem;
    out->clear();
    std::error_code ec;
    if (!fs::is_directory(dir, ec)) {
        *error = dir + ": not a directory";
        return false;
    }
    fs::recursive_directory_iterator it(dir, ec), end;
    for (; !ec && it != end; it.increment(ec)) {
        const fs::directory_entry& item = *it;
        bool isFolder = item.is_directory(ec);
        if (!isFolder && !item.is_regular_file(ec)) continue;  // sockets, devices, dangling links
        std::string name = item.path().lexically_relative(dir).generic_string();
        // Checked before the separators are converted: a file named "a\b" would otherwise become
        // indistinguishable from "b" inside folder "a".
        if (name.find('\\') != std::string::npos) {
            *error = item.path().string() + ": a name with \"\\\" cannot be stored";
            return false;
        }
        std::replace(name.begin(), name.end(), '/', '\\');
        PackEntry entry{std::move(name), {}, isFolder};
        if (!isFolder) {
            std::ifstream file(item.path(), std::ios::binary);
            if (file)
                entry.bytes.assign(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
            if (!file || file.bad()) {
                *error = item.path().string() + ": cannot be read";
                return false;
            }
        }
        out->push_back(std::move(entry));
    }
    // A walk that could not start or advance ends the loop through `ec`, and is told apart from a
    // finished one here.
    if (ec) {
        *error = dir + ": " + ec.message();
        return false;
    }
    // Directory iteration order is unspecified. A prefix sorts first, so folder "Textures" comes
    // before "Textures\a.tga".
    std::sort(out->begin(), out->end(),
              [](const PackEntry& a, const PackEntry& b) { return a.name < b.name; });
    return true;
}
