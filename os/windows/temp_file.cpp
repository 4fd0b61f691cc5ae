/*
 * Creates, fills and deletes temporary files; a failed creation gives an empty path, which
 * RemoveFile ignores.
 */
#include <windows.h>

#include "os/os.h"
#include "os/windows/files.h"

namespace os {

bool windows::WriteAll(HANDLE file, const void* data, size_t size) {
    const char* p = static_cast<const char*>(data);
    while (size > 0) {
        // WriteFile counts in a 32-bit DWORD, so the data goes in pieces of at most 1 GiB: 2.5 GiB
        // takes 1, 1 and 0.5.
        const DWORD chunk = size > 0x40000000 ? 0x40000000 : DWORD(size);
        DWORD written = 0;
        if (!WriteFile(file, p, chunk, &written, nullptr) || written == 0) return false;
        p += written;
        size -= written;
    }
    return true;
}

std::string CreateTempFile(std::string_view prefix) {
    char folder[MAX_PATH + 1];
    const DWORD length = GetTempPathA(sizeof folder, folder);
    if (length == 0 || length > MAX_PATH) return {};
    // The system takes up to three letters of the prefix and creates the file empty.
    char path[MAX_PATH + 1];
    const std::string letters(prefix.substr(0, 3));
    if (GetTempFileNameA(folder, letters.c_str(), 0, path) == 0) return {};
    return path;
}

bool WriteWholeFile(const std::string& path, const void* data, size_t size) {
    // TRUNCATE_EXISTING fails when the file is missing, so the path must already exist, as
    // CreateTempFile leaves it.
    HANDLE file = CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, TRUNCATE_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return false;
    const bool ok = windows::WriteAll(file, data, size);
    // CloseHandle stands first so that a failed write still releases the handle.
    return CloseHandle(file) && ok;
}

void RemoveFile(const std::string& path) {
    if (!path.empty()) DeleteFileA(path.c_str());
}

}  // namespace os
