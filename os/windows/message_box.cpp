#include <windows.h>

#include "os/system.h"
#include "os/windows/text.h"

namespace os {

// The texts are UTF-8, so the box is the wide one: the ANSI box would read them in the
// user's code page.
bool system::ShowMessageBox(const std::string& text, const std::string& caption) {
    const std::wstring wideText = windows::Widen(text, CP_UTF8);
    const std::wstring wideCaption = windows::Widen(caption, CP_UTF8);
    return MessageBoxW(nullptr, wideText.c_str(), wideCaption.c_str(), MB_OK) != 0;
}

std::string Cp1251ToUtf8(std::string_view text) {
    // Byte 0x98 has no character in this code page: it reads as '?'.
    std::string bytes(text);
    for (char& c : bytes) {
        if (static_cast<unsigned char>(c) == 0x98) c = '?';
    }
    return windows::Narrow(windows::Widen(bytes, 1251));
}

}  // namespace os
