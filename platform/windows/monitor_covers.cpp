// With several monitors the room shows on one; every other monitor gets a black window, so
// that the saver hides the whole desktop. The covers never take the focus (keys go to the
// room's window) and show no cursor; a click ends the saver through the loop's button test.
#include <windows.h>

#include <vector>

#include "platform/platform.h"

namespace {

constexpr const char* kCoverClass = "TindervaleCover";
std::vector<HWND> gCovers;

LRESULT CALLBACK CoverProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_SETCURSOR:
            SetCursor(nullptr);
            return TRUE;
        case WM_MOUSEACTIVATE:
            return MA_NOACTIVATE;
        default:
            return DefWindowProcA(window, message, wParam, lParam);
    }
}

}  // namespace

void CoverOtherMonitors(const std::vector<os::Monitor>& monitors, const os::Monitor& room) {
    HINSTANCE instance = GetModuleHandleA(nullptr);
    WNDCLASSEXA wc{};
    wc.cbSize = sizeof wc;
    wc.lpfnWndProc = CoverProcedure;
    wc.hInstance = instance;
    wc.hbrBackground = static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH));  // the system paints it
    wc.lpszClassName = kCoverClass;
    RegisterClassExA(&wc);  // already registered is as good
    for (const os::Monitor& m : MonitorsToCover(monitors, room)) {
        HWND cover = CreateWindowExA(WS_EX_TOPMOST | WS_EX_TOOLWINDOW | WS_EX_NOACTIVATE, kCoverClass, "Tindervale",
                                     WS_POPUP, m.x, m.y, m.width, m.height, nullptr, nullptr, instance, nullptr);
        if (!cover) continue;
        ShowWindow(cover, SW_SHOWNOACTIVATE);
        gCovers.push_back(cover);
    }
}

void RemoveMonitorCovers() {
    for (HWND cover : gCovers) DestroyWindow(cover);
    gCovers.clear();
    UnregisterClassA(kCoverClass, GetModuleHandleA(nullptr));
}
