// The registry itself. Status codes, value types and access rights keep their numbers
// across os/os.h, so they pass through unchanged.
#include <windows.h>

#include <cstring>

#include "os/os.h"

namespace os {

struct RegistryKey {
    HKEY key;
};

namespace {

RegistryKey gCurrentUser{HKEY_CURRENT_USER};

int32_t Opened(LONG status, HKEY key, RegistryHandle* result) {
    *result = status == ERROR_SUCCESS ? new RegistryKey{key} : nullptr;
    return int32_t(status);
}

}  // namespace

const RegistryHandle kCurrentUserKey = &gCurrentUser;

// The store is the system's: there is no folder of ours.
std::string ConfigHome() { return {}; }

// RegOpenKeyExA or RegCreateKeyExA, after the checks both share.
template <class Call>
int32_t OpenWith(RegistryHandle parent, std::string_view subKey, RegistryHandle* result, Call call) {
    if (!result) return reg::InvalidParameter;
    *result = nullptr;
    if (!parent) return reg::InvalidHandle;
    HKEY key = nullptr;
    const LONG status = call(parent->key, std::string(subKey).c_str(), &key);
    return Opened(status, key, result);
}

int32_t OpenRegistryKey(RegistryHandle parent, std::string_view subKey, uint32_t access,
                        RegistryHandle* result) {
    return OpenWith(parent, subKey, result, [access](HKEY root, const char* name, HKEY* key) {
        return RegOpenKeyExA(root, name, 0, access, key);
    });
}

int32_t CreateRegistryKey(RegistryHandle parent, std::string_view subKey, uint32_t access,
                          RegistryHandle* result) {
    return OpenWith(parent, subKey, result, [access](HKEY root, const char* name, HKEY* key) {
        return RegCreateKeyExA(root, name, 0, nullptr, REG_OPTION_NON_VOLATILE, access, nullptr, key, nullptr);
    });
}

int32_t QueryRegistryValue(RegistryHandle key, std::string_view name, uint32_t* type, uint8_t* data,
                           uint32_t* size) {
    if (!key) return reg::InvalidHandle;
    if (!size) return reg::InvalidParameter;
    const std::string valueName(name);
    DWORD found = 0;
    DWORD length = 0;
    // Type and length first, so that a value of another type or length (written by hand, or
    // damaged) never reaches the caller's buffer.
    LONG status = RegQueryValueExA(key->key, valueName.c_str(), nullptr, &found, nullptr, &length);
    if (status != ERROR_SUCCESS) return int32_t(status);
    if (found != REG_DWORD || length != 4) return reg::NotFound;
    if (type) *type = reg::Dword;
    if (!data) {
        *size = 4;
        return reg::Ok;
    }
    if (*size < 4) {
        *size = 4;
        return reg::MoreData;
    }
    length = 4;
    status = RegQueryValueExA(key->key, valueName.c_str(), nullptr, &found, data, &length);
    if (status != ERROR_SUCCESS) return int32_t(status);
    if (found != REG_DWORD || length != 4) return reg::NotFound;  // changed in between
    *size = 4;
    return reg::Ok;
}

int32_t SetRegistryValue(RegistryHandle key, std::string_view name, uint32_t type,
                         const uint8_t* data, uint32_t size) {
    if (!key) return reg::InvalidHandle;
    if (type != reg::Dword || size != 4 || !data) return reg::InvalidParameter;
    const std::string valueName(name);
    return int32_t(RegSetValueExA(key->key, valueName.c_str(), 0, REG_DWORD, data, 4));
}

// Each value is one write of the system's, which is whole or absent after a crash; the
// values of one call are not kept together as the file store keeps them.
int32_t SetRegistryDwords(RegistryHandle key, std::span<const RegistryDword> values) {
    for (const RegistryDword& value : values) {
        uint8_t bytes[4];
        std::memcpy(bytes, &value.value, 4);
        const int32_t status = SetRegistryValue(key, value.name, reg::Dword, bytes, 4);
        if (status != reg::Ok) return status;
    }
    return reg::Ok;
}

int32_t CloseRegistryKey(RegistryHandle key) {
    if (!key) return reg::InvalidHandle;
    if (key == kCurrentUserKey) return reg::Ok;
    const LONG status = RegCloseKey(key->key);
    delete key;
    return int32_t(status);
}

}  // namespace os
