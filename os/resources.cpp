#include <strings.h>

#include <cstring>

#include "os/os.h"

namespace os {

namespace {
const ResourceEntry* gEntries = nullptr;
size_t gCount = 0;
}  // namespace

void RegisterResources(const ResourceEntry* entries, size_t count) {
    gEntries = entries;
    gCount = count;
}

const ResourceEntry* FindResource(std::string_view type, int32_t id) {
    for (size_t i = 0; i < gCount; ++i) {
        const ResourceEntry& e = gEntries[i];
        if (e.id == id && type.size() == std::strlen(e.type) &&
            strncasecmp(e.type, type.data(), type.size()) == 0) {
            return &e;
        }
    }
    return nullptr;
}

}  // namespace os
