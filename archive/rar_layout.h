// The RAR 2.x container as it lies on disk: a 7-byte marker, then blocks, each opening with
// u16 header CRC (the low half of the CRC-32 of the rest of the header), u8 type, u16 flags,
// u16 header size, and, when flags has kLongBlock, a u32 size of the data after the header.
// The one definition of the block headers, shared by the reader (archive/rar_reader.cpp),
// the archive writer (tools/rar_writer.cpp) and the tests' archive builder.
//
//   main header (13 bytes): the common fields, u16 and u32 reserved
//   file header (32 bytes and the name): the common fields, u32 packed size,
//     u32 unpacked size, u8 host system, u32 CRC-32 of the file, u32 DOS time,
//     u8 unpack version, u8 method, u16 name size, u32 attributes; then the name
//   end block (7 bytes): the common fields
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "archive/archive.h"
#include "os/byte_writer.h"

namespace rar {

inline constexpr uint8_t kMarker[7] = {0x52, 0x61, 0x72, 0x21, 0x1A, 0x07, 0x00};
inline constexpr uint16_t kMainHeaderSize = 13;
inline constexpr uint16_t kFileHeaderSize = 32;
inline constexpr uint16_t kEndBlockSize = 7;
inline constexpr uint16_t kMinBlockSize = 7;

// Block types.
inline constexpr uint8_t kMainBlock = 0x73;
inline constexpr uint8_t kFileBlock = 0x74;
inline constexpr uint8_t kEndOfWalkBlock = 0x77;  // the reader stops at it, found or not
inline constexpr uint8_t kEndBlock = 0x7B;

// Flags.
inline constexpr uint16_t kLongBlock = 0x8000;
inline constexpr uint16_t kArchiveSolid = 0x0008;     // main header
inline constexpr uint16_t kFileContinuesSolid = 0x0010;
inline constexpr uint16_t kFileIsFolder = 0x00E0;     // the dictionary bits all set
inline constexpr uint16_t kEndBlockFlags = 0x4000;

inline constexpr uint8_t kHostSystem = 2;  // the attributes are a DOS file's
inline constexpr uint8_t kStored = 0x30;
inline constexpr uint8_t kOldestVersion = 13, kNewestVersion = 20;
inline constexpr uint32_t kFolderAttributes = 0x10, kFileAttributes = 0x20;
inline constexpr size_t kMaxStoredName = 259;  // what the reader keeps of a stored name

struct FileHeader {
    uint16_t flags = kLongBlock;
    uint32_t packedSize = 0, unpackedSize = 0, crc = 0, fileTime = 0;
    uint8_t unpackVersion = kNewestVersion, method = kStored;
    uint32_t attributes = kFileAttributes;
    std::string name;
};

// The header CRC of the block that starts at `start` and ends the output.
inline void SealHeader(std::vector<uint8_t>& out, size_t start) {
    const uint32_t crc = Crc32(out.data() + start + 2, out.size() - start - 2);
    out[start] = uint8_t(crc);
    out[start + 1] = uint8_t(crc >> 8);
}

inline void WriteMarkerAndMainHeader(os::ByteWriter& w, uint16_t archiveFlags) {
    w.Bytes(kMarker, sizeof kMarker);
    const size_t start = w.bytes.size();
    w.U16(0);
    w.U8(kMainBlock);
    w.U16(archiveFlags);
    w.U16(kMainHeaderSize);
    w.U16(0);
    w.U32(0);
    SealHeader(w.bytes, start);
}

// The header and the name; the packed data follows it.
inline void WriteFileHeader(os::ByteWriter& w, const FileHeader& h) {
    const size_t start = w.bytes.size();
    w.U16(0);
    w.U8(kFileBlock);
    w.U16(h.flags);
    w.U16(uint16_t(kFileHeaderSize + h.name.size()));
    w.U32(h.packedSize);
    w.U32(h.unpackedSize);
    w.U8(kHostSystem);
    w.U32(h.crc);
    w.U32(h.fileTime);
    w.U8(h.unpackVersion);
    w.U8(h.method);
    w.U16(uint16_t(h.name.size()));
    w.U32(h.attributes);
    w.Text(h.name);
    SealHeader(w.bytes, start);
}

inline void WriteEndBlock(os::ByteWriter& w) {
    const size_t start = w.bytes.size();
    w.U16(0);
    w.U8(kEndBlock);
    w.U16(kEndBlockFlags);
    w.U16(kEndBlockSize);
    SealHeader(w.bytes, start);
}

}  // namespace rar
