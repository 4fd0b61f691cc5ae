#include <windows.h>

#include "os/os.h"

namespace os {

Point PointerPosition() {
    POINT p{};
    GetCursorPos(&p);
    return {p.x, p.y};
}

void WarpPointer(int32_t x, int32_t y) { SetCursorPos(x, y); }

bool IsLeftButtonDown() { return (GetAsyncKeyState(VK_LBUTTON) & 0x8000) != 0; }

}  // namespace os
