// What the Windows backend's files share among themselves.
#pragma once

#include <windows.h>

#include <cstddef>

namespace os::windows {

// Writes every byte to an open file, in pieces the system's call can take; false on failure.
bool WriteAll(HANDLE file, const void* data, size_t size);

}  // namespace os::windows
