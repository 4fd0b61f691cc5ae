// The resource archive: resources embedded in the executable, the RAR reader and the asset
// pack through which every asset is obtained by name.
#pragma once

#include <cstdint>
#include <string_view>

// ---------------------------------------------------------------------------- resources
// A read-only view of one embedded resource; the bytes live for the whole run.
struct ResourceBlob {
    const uint8_t* data = nullptr;
    uint32_t size = 0;
};

// The resource of that type name (compared without regard to case) and id, or the empty
// blob when there is none.
ResourceBlob FindResourceBlob(std::string_view type, int32_t id);
