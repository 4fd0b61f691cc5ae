#include "tests/archive/rar_test_support.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "archive/archive.h"
#include "os/byte_writer.h"
#include "os/os.h"

namespace rartest {

namespace {

// Stores the low 16 bits of the CRC-32, low byte first, over everything from the header's third
// byte to the end of the buffer. It must therefore run before packed data is appended.
void Seal(std::vector<uint8_t>& out, size_t start) {
    uint32_t crc = Crc32(out.data() + start + 2, out.size() - start - 2);
    out[start] = uint8_t(crc);
    out[start + 1] = uint8_t(crc >> 8);
}

}  // namespace

std::vector<uint8_t> BuildArchive(const std::vector<Entry>& entries, uint16_t archiveFlags) {
    os::ByteWriter w;
    // An alias, so the writer's calls and the direct `push_back` calls append to the same buffer.
    std::vector<uint8_t>& out = w.bytes;
    out = {0x52, 0x61, 0x72, 0x21, 0x1A, 0x07, 0x00};
    size_t start = out.size();
    w.U16(0);
    out.push_back(0x73);
    w.U16(archiveFlags);
    w.U16(13);
    w.U16(0);
    w.U32(0);
    Seal(out, start);
    for (const Entry& e : entries) {
        start = out.size();
        w.U16(0);
        out.push_back(0x74);
        w.U16(e.flags);
        // Fixed fields plus name, without the packed data: 33 for the name "a".
        w.U16(uint32_t(32 + e.name.size()));
        w.U32(uint32_t(e.packed.size()));
        w.U32(e.unpackedSize);
        out.push_back(2);
        w.U32(e.crc);
        w.U32(0x28210000);
        out.push_back(e.unpackVersion);
        out.push_back(e.method);
        w.U16(uint32_t(e.name.size()));
        w.U32(0x20);
        out.insert(out.end(), e.name.begin(), e.name.end());
        Seal(out, start);
        out.insert(out.end(), e.packed.begin(), e.packed.end());
    }
    start = out.size();
    w.U16(0);
    out.push_back(0x7B);
    w.U16(0x4000);
    w.U16(7);
    Seal(out, start);
    // A member isn't moved implicitly on return, so without the move the archive would be copied.
    return std::move(w.bytes);
}

// Flags, version and method keep the defaults of `Entry`; a test that needs others sets them on
// the result.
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
    std::string command = "unar -q -f -D -o '" + dir.string() + "' '" + path + "' >/dev/null 2>&1";
    int status = std::system(command.c_str());
    std::optional<std::map<std::string, std::vector<uint8_t>>> result;
    if (status == 0) {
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
