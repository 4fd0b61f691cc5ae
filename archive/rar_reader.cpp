// The RAR 2.x reader (the block layout: archive/rar_layout.h): walks the blocks, finds an
// entry by its folded name and extracts it, stored or compressed.
#include <algorithm>
#include <cstring>
#include <new>

#include "archive/archive.h"
#include "archive/rar_layout.h"
#include "archive/rar20_unpack.h"
#include "os/byte_reader.h"

namespace {

using rar::kFileHeaderSize;
using rar::kMainHeaderSize;
using rar::kMaxStoredName;
constexpr size_t kMaxRequestedName = 512;

// Each main symbol takes at least one bit and yields at most 260 bytes: a larger unpacked
// size cannot be genuine, so it is refused before anything is allocated.
constexpr uint64_t kMaxBytesPerPackedByte = 8 * 260;


// Names compare as C strings with "\" and "/" as "_" and letters upper-cased (C locale).
std::string FoldName(std::string_view name, size_t limit) {
    name = name.substr(0, std::min(limit, name.size()));
    name = name.substr(0, std::min(name.find('\0'), name.size()));
    std::string folded(name);
    for (char& c : folded) {
        if (c == '\\' || c == '/') c = '_';
        else if (c >= 'a' && c <= 'z') c = char(c - 'a' + 'A');
    }
    return folded;
}

struct FileHeader {
    uint16_t flags;
    uint32_t packedSize, unpackedSize, crc;
    uint8_t unpackVersion, method;
    uint16_t nameSize;
};

FileHeader ParseFileHeader(const uint8_t* h) {
    os::ByteReader r(h, kFileHeaderSize);
    r.Skip(3);  // header CRC, block type
    FileHeader fh{};
    fh.flags = r.U16();
    r.Skip(2);  // header size
    fh.packedSize = r.U32();
    fh.unpackedSize = r.U32();
    r.Skip(1);  // host system
    fh.crc = r.U32();
    r.Skip(4);  // file time
    fh.unpackVersion = r.U8();
    fh.method = r.U8();
    fh.nameSize = r.U16();
    return fh;
}

// The fields every block starts with: CRC, type, flags, size, and the size of the data
// that follows a long block.
struct BlockHead {
    uint8_t type = 0;
    uint16_t flags = 0, size = 0;
    uint32_t dataSize = 0;
};
BlockHead ParseBlockHead(const uint8_t* h, size_t n) {
    os::ByteReader r(h, n);
    r.Skip(2);
    BlockHead b;
    b.type = r.U8();
    b.flags = r.U16();
    b.size = r.U16();
    if (b.flags & rar::kLongBlock) b.dataSize = r.U32();
    return b;
}

// The block walk shared by extraction and listing. `visit` sees every file header with its
// name and data offset and returns 1 to go on, 0 to stop with success, -1 to fail.
// `opened` tells whether the marker and the main header were there.
template <typename Visit>
bool WalkArchive(ArchiveCursor& cursor, bool* solid, bool* opened, Visit visit) {
    cursor.position = 0;
    *opened = false;
    uint8_t head[kFileHeaderSize];
    if (!ReadArchive(cursor, head, sizeof rar::kMarker) ||
        std::memcmp(head, rar::kMarker, sizeof rar::kMarker) != 0)
        return false;
    if (!ReadArchive(cursor, head, kMainHeaderSize)) return false;
    *opened = true;
    const BlockHead mainHead = ParseBlockHead(head, kMainHeaderSize);
    *solid = mainHead.flags & rar::kArchiveSolid;
    cursor.position = sizeof rar::kMarker + mainHead.size;
    for (;;) {
        uint32_t blockStart = cursor.position;
        if (!ReadArchive(cursor, head, kFileHeaderSize)) return false;
        const BlockHead block = ParseBlockHead(head, kFileHeaderSize);
        const uint16_t headerSize = block.size;
        if (headerSize < rar::kMinBlockSize) return false;
        uint64_t next = uint64_t(blockStart) + headerSize + block.dataSize;
        if (next <= blockStart) return false;
        // Past the end the next read fails; clamping keeps the 32-bit position from wrapping.
        uint32_t nextPos = uint32_t(std::min<uint64_t>(next, cursor.size));
        if (block.type == rar::kEndOfWalkBlock) return false;
        if (block.type == rar::kFileBlock) {
            FileHeader fh = ParseFileHeader(head);
            char name[kMaxStoredName];
            uint32_t nameSize = std::min<uint32_t>(fh.nameSize, kMaxStoredName);
            if (!ReadArchive(cursor, name, nameSize)) nameSize = 0;
            int result = visit(fh, std::string_view(name, nameSize), uint64_t(blockStart) + headerSize);
            if (result <= 0) {
                cursor.position = nextPos;
                return result == 0;
            }
        }
        cursor.position = nextPos;
    }
}

}  // namespace

uint32_t ReadArchive(ArchiveCursor& cursor, void* out, uint32_t n) {
    if (n == 0 || cursor.position > cursor.size || n > cursor.size - cursor.position) return 0;
    std::memcpy(out, cursor.data + cursor.position, n);
    cursor.position += n;
    return n;
}

bool ExtractRarEntry(ArchiveCursor& cursor, std::string_view name, std::string_view /*password*/,
                     AssetBytes* out) {
    *out = {};
    const std::string wanted = FoldName(name, kMaxRequestedName);
    std::unique_ptr<rar20::UnpackState> unpacker;  // made for the first compressed entry
    AssetBytes result;
    bool solid = false, opened = false;
    bool found = WalkArchive(cursor, &solid, &opened, [&](const FileHeader& fh, std::string_view stored, uint64_t dataStart) {
        bool match = FoldName(stored, kMaxStoredName) == wanted;
        if (!match && !solid) return 1;
        if (fh.unpackVersion < rar::kOldestVersion || fh.unpackVersion > rar::kNewestVersion) return -1;
        bool isStored = fh.method == rar::kStored;
        if (isStored && !match) return 1;  // stored entries leave the window alone
        if (dataStart + fh.packedSize > cursor.size) return -1;
        const uint8_t* data = cursor.data + dataStart;

        std::unique_ptr<uint8_t[]> buffer;
        if (match) {
            uint64_t limit = isStored ? fh.packedSize : fh.packedSize * kMaxBytesPerPackedByte;
            if (fh.unpackedSize > limit) return -1;
            buffer.reset(new (std::nothrow) uint8_t[fh.unpackedSize]);
            if (!buffer) return -1;
        }
        uint32_t crc = 0;
        if (isStored) {
            crc = CopyWithCrc32(buffer.get(), data, fh.unpackedSize);
        } else if (fh.packedSize == 0 && fh.unpackedSize == 0) {
            // An empty file that was "compressed": there is no stream, not even its tables,
            // and a solid stream goes on untouched.
        } else {
            if (!unpacker && !(unpacker = rar20::NewUnpackState())) return -1;
            if (!rar20::Unpack(*unpacker, data, fh.packedSize, buffer.get(), fh.unpackedSize,
                               fh.flags & rar::kFileContinuesSolid))
                return -1;
            if (match) crc = Crc32(buffer.get(), fh.unpackedSize);
        }
        if (!match) return 1;
        if (crc != fh.crc) return -1;
        result.data = std::move(buffer);
        result.size = fh.unpackedSize;
        return 0;
    });
    if (!found) return false;
    *out = std::move(result);
    return true;
}

bool ListRarEntries(ArchiveCursor& cursor, std::vector<RarEntryInfo>* out) {
    out->clear();
    bool solid = false, opened = false;
    WalkArchive(cursor, &solid, &opened, [&](const FileHeader& fh, std::string_view name, uint64_t) {
        out->push_back({std::string(name), fh.flags, fh.packedSize, fh.unpackedSize, fh.crc,
                        fh.unpackVersion, fh.method});
        return 1;
    });
    return opened;
}
