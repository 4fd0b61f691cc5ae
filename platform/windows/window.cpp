// The saver window on Windows: a window class of our own, a pop-up window over the primary
// monitor at the selected video mode, a pixel format the driver picks as the closest to ours,
// and a WGL context.
#include <windows.h>

#include <GL/glew.h>

#include <cstdlib>

#include "platform/platform.h"
#include "platform/windows/display_mode.h"

namespace {

constexpr const char* kWindowClass = "Tindervale";
constexpr int kIconResource = 135;
HDC gDeviceContext = nullptr;  // the saver window's, while it exists
ModeSwitch gModeSwitch = ModeSwitch::Unchanged;

// A path that ends the process early still puts the desktop back; Windows would restore a
// full-screen change when the process ends, but not before the exit's own message boxes.
void RestoreDesktopAtExit() {
    RestoreDisplayMode(DisplayModeCalls{}, gModeSwitch);
    gModeSwitch = ModeSwitch::Unchanged;
    RestoreDisplayGamma();
}

LRESULT CALLBACK SaverClassProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_CLOSE:
            // Sent by the system (Alt+F4, the task list): the saver's own procedure decides.
            os::DeliverMessage(os::Message{WindowNumber(window), os::msg::Close, 0, 0});
            return 0;
        case WM_ENDSESSION:
            // Log-off or shut-down: once this returns, the process is ended without its loop
            // coming round again.
            if (wParam) os::EndSession();
            return 0;
        case WM_SYSCOMMAND:
            // A screensaver does not start itself again, nor let the monitor sleep under it.
            if ((wParam & 0xFFF0) == SC_SCREENSAVE || (wParam & 0xFFF0) == SC_MONITORPOWER) return 0;
            break;
        case WM_SETCURSOR:
            SetCursor(nullptr);
            return TRUE;
        default:
            break;
    }
    return DefWindowProcA(window, message, wParam, lParam);
}

bool RegisterSaverClass(HINSTANCE instance) {
    WNDCLASSEXA wc{};
    wc.cbSize = sizeof wc;
    wc.style = CS_OWNDC | CS_HREDRAW | CS_VREDRAW;
    wc.lpfnWndProc = SaverClassProcedure;
    wc.hInstance = instance;
    wc.hIcon = LoadIconA(instance, MAKEINTRESOURCEA(kIconResource));
    wc.hCursor = LoadCursorA(nullptr, MAKEINTRESOURCEA(32512));  // IDC_ARROW
    wc.lpszClassName = kWindowClass;
    return RegisterClassExA(&wc) != 0 || GetLastError() == ERROR_CLASS_ALREADY_EXISTS;
}

// Colour and depth bits equal to the mode's depth and 32 stencil bits; ChoosePixelFormat
// itself answers with the closest format the driver has.
bool SetClosestPixelFormat(HDC dc, int32_t bitsPerPixel) {
    if (bitsPerPixel <= 0) bitsPerPixel = 32;
    PIXELFORMATDESCRIPTOR pfd{};
    pfd.nSize = sizeof pfd;
    pfd.nVersion = 1;
    pfd.dwFlags = PFD_DRAW_TO_WINDOW | PFD_SUPPORT_OPENGL | PFD_DOUBLEBUFFER;
    pfd.iPixelType = PFD_TYPE_RGBA;
    pfd.cColorBits = BYTE(bitsPerPixel);
    pfd.cDepthBits = BYTE(bitsPerPixel);
    pfd.cStencilBits = 32;
    pfd.iLayerType = PFD_MAIN_PLANE;
    const int format = ChoosePixelFormat(dc, &pfd);
    return format != 0 && SetPixelFormat(dc, format, &pfd);
}

}  // namespace

uint32_t WindowNumber(NativeWindow window) { return uint32_t(reinterpret_cast<uintptr_t>(window)); }

NativeWindow CreateSaverWindow(const char* title, int32_t width, int32_t height) {
    HINSTANCE instance = GetModuleHandleA(nullptr);
    gRenderer.pixelFormatFailed = false;
    if (!RegisterSaverClass(instance)) return nullptr;
    static const bool kRestoreRegistered = std::atexit(RestoreDesktopAtExit) == 0;
    (void)kRestoreRegistered;
    gModeSwitch = SwitchDisplayMode(DisplayModeCalls{}, width, height);
    if (gModeSwitch == ModeSwitch::Unreadable) {
        os::ShowMessageBox("Could Not Enum Display Settings", "Error");
    } else if (gModeSwitch == ModeSwitch::Refused) {
        os::ShowMessageBox("Display Mode Not Compatible", "Error");
        os::PostQuit(0);
    }
    // Listed after the switch: the other monitors' places follow the primary's new size.
    const std::vector<os::Monitor> monitors = os::ListMonitors();
    const os::Monitor room = os::PrimaryMonitor(monitors);
    HWND window = CreateWindowExA(WS_EX_TOPMOST | WS_EX_APPWINDOW, kWindowClass, title,
                                  WS_POPUP | WS_CLIPCHILDREN | WS_CLIPSIBLINGS, room.x, room.y, width,
                                  height, nullptr, nullptr, instance, nullptr);
    if (!window) return nullptr;
    gDeviceContext = GetDC(window);
    if (!gDeviceContext || !SetClosestPixelFormat(gDeviceContext, gRenderer.bitsPerPixel)) {
        gRenderer.pixelFormatFailed = true;
    }
    if (monitors.size() > 1) CoverOtherMonitors(monitors, room);
    ShowWindow(window, SW_SHOW);
    SetForegroundWindow(window);
    SetFocus(window);
    os::ShowPointer(false);
    os::RegisterWindowProcedure(WindowNumber(window), SaverWindowProcedure);
    return window;
}

// The class carries the icon of the resource script; nothing to set per window.
void SetWindowIcon(NativeWindow, uint32_t, uint32_t, const uint8_t*) {}

bool CreateWindowContext(Renderer& renderer, bool* swapFollowsDisplay) {
    if (!gDeviceContext || renderer.pixelFormatFailed) return false;
    HGLRC context = wglCreateContext(gDeviceContext);
    if (!context) return false;
    if (!wglMakeCurrent(gDeviceContext, context)) {
        wglDeleteContext(context);
        return false;
    }
    renderer.glContext = context;
    using SwapInterval = BOOL(WINAPI*)(int);
    const auto setInterval = reinterpret_cast<SwapInterval>(
        reinterpret_cast<void*>(wglGetProcAddress("wglSwapIntervalEXT")));
    *swapFollowsDisplay = setInterval && setInterval(1);
    return true;
}

void DeleteWindowContext(Renderer& renderer) {
    wglMakeCurrent(nullptr, nullptr);
    wglDeleteContext(static_cast<HGLRC>(renderer.glContext));
    renderer.glContext = nullptr;
}

void LeaveFullScreen(Renderer&) {
    RestoreDisplayMode(DisplayModeCalls{}, gModeSwitch);
    gModeSwitch = ModeSwitch::Unchanged;
}

void SwapSaverWindow(Renderer&) {
    if (gDeviceContext) SwapBuffers(gDeviceContext);
}

ScreenArea SaverWindowArea(const Renderer& renderer) {
    RECT r{};
    if (!renderer.window || !GetClientRect(renderer.window, &r)) return {};
    POINT origin{0, 0};
    ClientToScreen(renderer.window, &origin);
    return {origin.x, origin.y, r.right - r.left, r.bottom - r.top};
}

int DisplayRefreshRate(const Renderer&) {
    DEVMODEA mode{};
    mode.dmSize = sizeof mode;
    if (!EnumDisplaySettingsA(nullptr, ENUM_CURRENT_SETTINGS, &mode)) return 0;
    return mode.dmDisplayFrequency > 1 ? int(mode.dmDisplayFrequency) : 0;  // 0 and 1: the default
}

void DestroySaverWindow(Renderer& renderer) {
    RemoveMonitorCovers();
    if (!renderer.window) return;
    os::UnregisterWindowProcedure(renderer.windowId);
    if (gDeviceContext) ReleaseDC(renderer.window, gDeviceContext);
    gDeviceContext = nullptr;
    DestroyWindow(renderer.window);
    renderer.window = nullptr;
    UnregisterClassA(kWindowClass, GetModuleHandleA(nullptr));
}
