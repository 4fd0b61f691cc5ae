// Resources of the program's own image, from its resource script.
#include <windows.h>

#include <deque>
#include <string>
#include <vector>

#include "os/os.h"

namespace os {

namespace {

constexpr WORD kBitmapType = 2;  // RT_BITMAP, spelt for the narrow look-up

// One resource handed out: the system's bytes, the file rebuilt from them for a bitmap, and
// the record the pointers point to.
struct Found {
    const unsigned char* source = nullptr;
    std::string typeName;
    std::vector<uint8_t> file;
    ResourceEntry entry{};
};

// The system answers every look-up; this only keeps the records handed out so far. One
// thread asks, as for everything in the saver.
std::deque<Found>& FoundSoFar() {
    static std::deque<Found> found;
    return found;
}

}  // namespace

const ResourceEntry* FindEmbeddedResource(std::string_view type, int32_t id) {
    if (id <= 0 || id > 0xFFFF) return nullptr;  // integer ids are 16 bits
    const std::string typeName(type);
    // The resource compiler files BITMAP under the system's own type, not under the name.
    const bool bitmap = lstrcmpiA(typeName.c_str(), "BITMAP") == 0;
    HMODULE self = GetModuleHandleA(nullptr);
    // A named type is compared without regard to case by the system itself.
    HRSRC info = FindResourceA(self, MAKEINTRESOURCEA(id), bitmap ? MAKEINTRESOURCEA(kBitmapType) : typeName.c_str());
    if (!info) return nullptr;
    const DWORD size = SizeofResource(self, info);
    HGLOBAL loaded = LoadResource(self, info);
    const auto* begin = static_cast<const unsigned char*>(loaded ? LockResource(loaded) : nullptr);
    if (!begin) return nullptr;
    for (const Found& f : FoundSoFar()) {
        if (f.source == begin) return &f.entry;
    }
    Found& f = FoundSoFar().emplace_back();
    f.source = begin;
    f.typeName = typeName;
    if (bitmap) {
        f.file = BitmapFileFromDib({begin, size});
        if (f.file.empty()) {
            FoundSoFar().pop_back();
            return nullptr;
        }
        f.entry = {f.typeName.c_str(), id, f.file.data(), f.file.data() + f.file.size()};
    } else {
        f.entry = {f.typeName.c_str(), id, begin, begin + size};
    }
    return &f.entry;
}

}  // namespace os
