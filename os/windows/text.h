// Conversions between the UTF-8 of os/os.h and the UTF-16 of the system's wide calls.
#pragma once

#include <string>
#include <string_view>

namespace os::windows {

std::wstring Widen(std::string_view text, unsigned codePage);
std::string Narrow(std::wstring_view text);

}  // namespace os::windows
