#include <strings.h>

#include <cstring>
#include <vector>

#include "os/os.h"

namespace os {

namespace {

struct Table {
    const ResourceEntry* entries;
    size_t count;
};

// Filled by static initialisers, before main; a program may carry several tables.
std::vector<Table>& Tables() {
    // Built on the first call, so registration works whatever order the static initialisers run
    // in.
    static std::vector<Table> tables;
    return tables;
}

}  // namespace

void RegisterResources(const ResourceEntry* entries, size_t count) {
    // Only the pointer is kept: the array must outlive every later lookup.
    Tables().push_back({entries, count});
}

const ResourceEntry* FindEmbeddedResource(std::string_view type, int32_t id) {
    for (const Table& table : Tables()) {
        for (size_t i = 0; i < table.count; ++i) {
            const ResourceEntry& e = table.entries[i];
            if (e.id == id && type.size() == std::strlen(e.type) &&
                strncasecmp(e.type, type.data(), type.size()) == 0) {
                return &e;
            }
        }
    }
    return nullptr;
}

}  // namespace os
