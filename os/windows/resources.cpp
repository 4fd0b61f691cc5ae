// Resources of the program's own image, from its resource script.
#include <windows.h>

#include <deque>
#include <string>

#include "os/os.h"

namespace os {

namespace {

// Entries handed out so far; the system answers every look-up, this only keeps the records
// the pointers point to. One thread asks, as for everything in the saver.
std::deque<ResourceEntry>& Found() {
    static std::deque<ResourceEntry> found;
    return found;
}

}  // namespace

const ResourceEntry* FindEmbeddedResource(std::string_view type, int32_t id) {
    if (id <= 0 || id > 0xFFFF) return nullptr;  // integer ids are 16 bits
    const std::string typeName(type);
    HMODULE self = GetModuleHandleA(nullptr);
    // The type is compared without regard to case by the system itself.
    HRSRC info = FindResourceA(self, MAKEINTRESOURCEA(id), typeName.c_str());
    if (!info) return nullptr;
    const DWORD size = SizeofResource(self, info);
    HGLOBAL loaded = LoadResource(self, info);
    const auto* begin = static_cast<const unsigned char*>(loaded ? LockResource(loaded) : nullptr);
    if (!begin) return nullptr;
    for (const ResourceEntry& e : Found()) {
        if (e.begin == begin) return &e;
    }
    static std::deque<std::string> typeNames;
    typeNames.push_back(typeName);
    return &Found().emplace_back(ResourceEntry{typeNames.back().c_str(), id, begin, begin + size});
}

}  // namespace os
