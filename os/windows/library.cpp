// A library can only be loaded from a file here: a temporary one, deleted again when the
// library is closed.
#include <windows.h>

#include <map>
#include <string>

#include "os/os.h"

namespace os {

namespace {
std::map<HMODULE, std::string> gFiles;  // each loaded library's temporary file
}

void* OpenLibraryFromBytes(const unsigned char* data, size_t size) {
    const std::string path = CreateTempFile("bas");
    if (path.empty()) return nullptr;
    HMODULE library = WriteWholeFile(path, data, size) ? LoadLibraryA(path.c_str()) : nullptr;
    if (!library) {
        RemoveFile(path);
        return nullptr;
    }
    gFiles[library] = path;
    return library;
}

void* LibrarySymbol(void* library, const char* name) {
    return reinterpret_cast<void*>(GetProcAddress(static_cast<HMODULE>(library), name));
}

void CloseLibrary(void* library) {
    if (!library) return;
    HMODULE module = static_cast<HMODULE>(library);
    FreeLibrary(module);
    auto it = gFiles.find(module);
    if (it == gFiles.end()) return;
    RemoveFile(it->second);
    gFiles.erase(it);
}

std::string LibraryLoadError() {
    const DWORD error = GetLastError();
    return error ? "error " + std::to_string(error) : "";
}

}  // namespace os
