#include <windows.h>
#include <shellapi.h>

#include "os/system.h"

namespace os::system {

bool LaunchAddress(const std::string& address) {
    // Values above 32 mean the handler was started.
    const auto result = reinterpret_cast<INT_PTR>(
        ShellExecuteA(nullptr, "open", address.c_str(), nullptr, nullptr, SW_SHOWNORMAL));
    return result > 32;
}

}  // namespace os::system
