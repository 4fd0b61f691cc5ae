/*
 * Builds a RAR archive in memory without compressing, and reads the folder tree to put in it.
 * CollectPackEntries turns a directory into a sorted entry list, which PackStoredArchive appends
 * block by block to one byte buffer. A block's header starts with two zero bytes, which SealHeader
 * overwrites once the header is complete. One function reports failure by false and a message, the
 * other by an empty result.
 */
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <system_error>

#include "archive/archive.h"
#include "os/byte_writer.h"

namespace {

constexpr uint8_t kMarker[7] = {0x52, 0x61, 0x72, 0x21, 0x1A, 0x07, 0x00};
// 2000-01-01 00:00:00 as a DOS date and time: packing the same tree twice gives the same bytes.
constexpr uint32_t kFixedFileTime = ((2000u - 1980u) << 25) | (1u << 21) | (1u << 16);
// The fixed fields of a file header, CRC included and name excluded: 2+1+2+2+4+4+1+4+4+1+1+2+4.
constexpr size_t kFileHeaderSize = 32;

// Header CRCs are the low 16 bits of the CRC-32 of the header after its CRC field.
void SealHeader(std::vector<uint8_t>& out, size_t start) {
    uint32_t crc = Crc32(out.data() + start + 2, out.size() - start - 2);
    out[start] = uint8_t(crc);
    out[start + 1] = uint8_t(crc >> 8);
}

}  // namespace

std::vector<uint8_t> PackStoredArchive(const std::vector<PackEntry>& entries) {
    os::ByteWriter w;
    std::vector<uint8_t>& out = w.bytes;
    w.Bytes(kMarker, sizeof kMarker);

    size_t start = out.size();
    w.U16(0);
    out.push_back(0x73);
    w.U16(0);   // archive flags: not solid, no comment, no lock
    w.U16(13);  // header size
    w.U16(0);
    w.U32(0);
    SealHeader(out, start);

    for (const PackEntry& e : entries) {
        // Const like e.bytes, so the conditional yields a reference instead of copying the file; a
        // folder's bytes are ignored.
        const std::vector<uint8_t> none;
        const std::vector<uint8_t>& bytes = e.folder ? none : e.bytes;
        // The 16-bit header size includes the name: 32 + 65503 = 65535 just fits. One misfit
        // discards the whole archive.
        if (e.name.size() > 0xFFFF - kFileHeaderSize || bytes.size() > 0xFFFFFFFFu) return {};
        uint32_t size = uint32_t(bytes.size());
        start = out.size();
        w.U16(0);
        out.push_back(0x74);
        w.U16(e.folder ? 0x80E0 : 0x8000);
        w.U16(uint32_t(kFileHeaderSize + e.name.size()));
        w.U32(size);  // packed
        w.U32(size);  // unpacked
        out.push_back(2);  // host system
        w.U32(size ? Crc32(bytes.data(), size) : 0);
        w.U32(kFixedFileTime);
        out.push_back(20);    // unpack version
        out.push_back(0x30);  // stored
        w.U16(uint32_t(e.name.size()));
        w.U32(e.folder ? 0x10 : 0x20);
        out.insert(out.end(), e.name.begin(), e.name.end());
        // Has to run before the file's bytes are appended, because the CRC covers everything up to
        // the end of out.
        SealHeader(out, start);
        out.insert(out.end(), bytes.begin(), bytes.end());
    }

    start = out.size();
    w.U16(0);
    out.push_back(0x7B);
    w.U16(0x4000);
    w.U16(7);
    SealHeader(out, start);
    return std::move(w.bytes);
}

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
        // An error these tests leave in ec does not end the walk: increment(ec) clears or replaces
        // it before the loop checks it.
        if (!isFolder && !item.is_regular_file(ec)) continue;  // sockets, devices, dangling links
        std::string name = item.path().lexically_relative(dir).generic_string();
        // Separators become "\" below, so a file named a\b would read as b in folder a.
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
    if (ec) {
        *error = dir + ": " + ec.message();
        return false;
    }
    // Directory order is unspecified. Sorting also puts a folder before its contents, since its
    // name is a prefix of theirs.
    std::sort(out->begin(), out->end(),
              [](const PackEntry& a, const PackEntry& b) { return a.name < b.name; });
    return true;
}
