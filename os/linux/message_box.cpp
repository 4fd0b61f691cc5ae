#include <SDL.h>
#include <iconv.h>

#include "os/system.h"

namespace os {

bool system::ShowMessageBox(const std::string& text, const std::string& caption) {
    return SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, caption.c_str(), text.c_str(), nullptr) == 0;
}

std::string Cp1251ToUtf8(std::string_view text) {
    iconv_t cd = iconv_open("UTF-8", "CP1251");
    if (cd == iconv_t(-1)) return std::string(text);
    std::string in(text), out(text.size() * 3 + 4, '\0');
    char* src = in.data();
    char* dst = out.data();
    size_t srcLeft = in.size(), dstLeft = out.size();
    while (srcLeft > 0 && iconv(cd, &src, &srcLeft, &dst, &dstLeft) == size_t(-1)) {
        // Byte 0x98 has no character in this code page: show it as '?' and go on.
        ++src;
        --srcLeft;
        if (dstLeft > 0) *dst++ = '?', --dstLeft;
    }
    iconv_close(cd);
    out.resize(out.size() - dstLeft);
    return out;
}

}  // namespace os
