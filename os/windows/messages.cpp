// The thread's own message queue. The message numbers of os/os.h are the system's, so a
// message passes through with its window's handle as its window number.
#include <windows.h>

#include "os/system.h"

namespace os {

// The desktop is always there.
bool InitVideo() { return true; }
void ShutdownVideo() {}

bool system::PollMessage(Message* out) {
    MSG m;
    while (PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&m);
        switch (m.message) {
            case WM_QUIT: case WM_KEYDOWN: case WM_KEYUP: case WM_SYSKEYDOWN: case WM_SYSKEYUP:
            case WM_LBUTTONDOWN: case WM_CLOSE: case WM_PAINT: case WM_SIZE:
                *out = Message{uint32_t(reinterpret_cast<uintptr_t>(m.hwnd)), m.message,
                               uint64_t(m.wParam), int64_t(m.lParam)};
                if (m.message != WM_QUIT) DispatchMessageA(&m);  // the window's class sees it too
                return true;
            default:
                DispatchMessageA(&m);
        }
    }
    return false;
}

void ShowPointer(bool show) {
    // The system keeps a count: step it until the pointer is as asked.
    if (show) {
        while (ShowCursor(TRUE) < 0) {
        }
    } else {
        while (ShowCursor(FALSE) >= 0) {
        }
    }
}

ScreenSize PrimaryScreenSize() { return {GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)}; }

}  // namespace os
