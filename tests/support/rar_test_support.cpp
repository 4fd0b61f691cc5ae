/*
 * Builds RAR archives in memory from entries a test fills in, and unpacks archives with the
 * external unar program so that results can be compared. CompressedEntry prepares an entry from
 * packed data and its expected bytes, BuildArchive lays out the entries in the given order, and
 * UnarExtract passes the archive through temporary files and returns what came out.
 */
#include "tests/support/rar_test_support.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "archive/archive.h"
#include "archive/rar_layout.h"
#include "os/byte_writer.h"
#include "os/os.h"

namespace rartest {

std::vector<uint8_t> BuildArchive(const std::vector<Entry>& entries, uint16_t archiveFlags) {
    os::ByteWriter w;
    rar::WriteMarkerAndMainHeader(w, archiveFlags);
    for (const Entry& e : entries) {
        rar::FileHeader h;
        h.flags = e.flags;
        // Only the packed size is derived; unpacked size and CRC are written as given, even if
        // they do not match the data.
        h.packedSize = uint32_t(e.packed.size());
        h.unpackedSize = e.unpackedSize;
        h.crc = e.crc;
        h.fileTime = 0x28210000;
        h.unpackVersion = e.unpackVersion;
        h.method = e.method;
        h.name = e.name;
        rar::WriteFileHeader(w, h);
        w.Bytes(e.packed.data(), e.packed.size());
    }
    rar::WriteEndBlock(w);
    return std::move(w.bytes);
}

Entry CompressedEntry(std::string name, std::vector<uint8_t> packed, const std::vector<uint8_t>& unpacked) {
    Entry e;
    e.name = std::move(name);
    e.packed = std::move(packed);
    e.unpackedSize = uint32_t(unpacked.size());
    e.crc = Crc32(unpacked.data(), unpacked.size());
    return e;
}

bool UnarAvailable() { return std::system("command -v unar >/dev/null 2>&1") == 0; }

std::optional<std::map<std::string, std::vector<uint8_t>>> UnarExtract(const std::vector<uint8_t>& archive) {
    namespace fs = std::filesystem;
    std::string path = os::CreateTempFile("tv-unar-");
    if (path.empty() || !os::WriteWholeFile(path, archive.data(), archive.size())) return std::nullopt;
    fs::path dir = path + ".out";
    // -D stops unar from adding a folder of its own, so the relative paths used as keys below
    // match the stored names.
    std::string command = "unar -q -f -D -o '" + dir.string() + "' '" + path + "' >/dev/null 2>&1";
    int status = std::system(command.c_str());
    std::optional<std::map<std::string, std::vector<uint8_t>>> result;
    if (status == 0) {
        // Set before the walk, so success without any files gives an empty map, not nullopt.
        result.emplace();
        std::error_code ec;
        for (const auto& item : fs::recursive_directory_iterator(dir, ec)) {
            if (!item.is_regular_file()) continue;
            std::ifstream file(item.path(), std::ios::binary);
            (*result)[item.path().lexically_relative(dir).generic_string()].assign(
                std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
        }
    }
    std::error_code ec;
    fs::remove_all(dir, ec);
    os::RemoveFile(path);
    return result;
}

}  // namespace rartest
