/*
 * Finds an embedded resource and returns its start and length, or an empty blob.
 */
#include "archive/archive.h"
#include "os/os.h"

ResourceBlob FindResourceBlob(std::string_view type, int32_t id) {
    const os::ResourceEntry* entry = os::FindEmbeddedResource(type, id);
    if (!entry) return {};
    return {entry->begin, uint32_t(entry->end - entry->begin)};
}
