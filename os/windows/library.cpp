// A library can only be loaded from a file here: a temporary one, deleted again when the
// library is closed. A run that crashed leaves its file; the next load removes such files.
#include <windows.h>

#include <map>
#include <string>

#include "os/os.h"
#include "os/windows/files.h"

namespace os {

namespace {

std::map<HMODULE, std::string> gFiles;  // each loaded library's temporary file

constexpr char kPrefix[] = "bas";

// Removes the files of our prefix that earlier runs left. The system refuses to delete a
// file another process has loaded or holds open, so a running copy's library stays. A file
// that is still empty is one that another copy has just named and not yet opened: it is
// left alone, and costs nothing.
void RemoveStaleFiles() {
    char folder[MAX_PATH + 1];
    const DWORD length = GetTempPathA(sizeof folder, folder);
    if (length == 0 || length > MAX_PATH) return;
    const std::string pattern = std::string(folder) + kPrefix + "*.tmp";
    WIN32_FIND_DATAA found;
    HANDLE search = FindFirstFileA(pattern.c_str(), &found);
    if (search == INVALID_HANDLE_VALUE) return;
    do {
        if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) continue;
        if (found.nFileSizeHigh == 0 && found.nFileSizeLow == 0) continue;
        DeleteFileA((std::string(folder) + found.cFileName).c_str());
    } while (FindNextFileA(search, &found));
    FindClose(search);
}

// Writes the bytes into the file CreateTempFile made, and returns a handle that keeps it
// from being deleted (no delete sharing) while still letting the loader open it; the
// caller closes it once the library is loaded.
HANDLE WriteHeld(const std::string& path, const unsigned char* data, size_t size) {
    HANDLE writer = CreateFileA(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr, TRUNCATE_EXISTING,
                                FILE_ATTRIBUTE_TEMPORARY, nullptr);
    if (writer == INVALID_HANDLE_VALUE) return nullptr;
    bool ok = windows::WriteAll(writer, data, size);
    // Opened before the writer closes, so there is no moment without a holder.
    HANDLE holder = ok ? CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                     OPEN_EXISTING, 0, nullptr)
                       : INVALID_HANDLE_VALUE;
    ok = CloseHandle(writer) && ok;
    if (holder == INVALID_HANDLE_VALUE) return nullptr;
    if (!ok) {
        CloseHandle(holder);
        return nullptr;
    }
    return holder;
}

// Deletes the file, or, when something still holds it, has the system delete it at the
// next start (which needs rights a plain user may lack; the next load's sweep is the
// fallback).
void RemoveOrScheduleRemoval(const std::string& path) {
    if (DeleteFileA(path.c_str()) || GetLastError() == ERROR_FILE_NOT_FOUND) return;
    MoveFileExA(path.c_str(), nullptr, MOVEFILE_DELAY_UNTIL_REBOOT);
}

}  // namespace

void* OpenLibraryFromBytes(const unsigned char* data, size_t size) {
    RemoveStaleFiles();
    const std::string path = CreateTempFile(kPrefix);
    if (path.empty()) return nullptr;
    HANDLE holder = WriteHeld(path, data, size);
    HMODULE library = holder ? LoadLibraryA(path.c_str()) : nullptr;
    if (holder) CloseHandle(holder);
    if (!library) {
        RemoveOrScheduleRemoval(path);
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
    RemoveOrScheduleRemoval(it->second);
    gFiles.erase(it);
}

std::string LibraryLoadError() {
    const DWORD error = GetLastError();
    return error ? "error " + std::to_string(error) : "";
}

}  // namespace os
