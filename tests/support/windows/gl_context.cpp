// The tests' GL context on Windows: a hidden window of a class of our own and WGL, with
// the entry points loaded as the saver loads them.
#include <windows.h>

#include <GL/glew.h>

#include "tests/support/gl_context.h"

namespace testsupport {

bool EnsureGlContext(int width, int height) {
    static HWND window = nullptr;
    static bool ready = false;
    if (window) return ready;
    HINSTANCE instance = GetModuleHandleA(nullptr);
    WNDCLASSA wc{};
    wc.style = CS_OWNDC;
    wc.lpfnWndProc = DefWindowProcA;
    wc.hInstance = instance;
    wc.lpszClassName = "TindervaleTest";
    RegisterClassA(&wc);
    window = CreateWindowA(wc.lpszClassName, "test", WS_POPUP, 0, 0, width, height, nullptr, nullptr,
                           instance, nullptr);
    if (!window) return false;
    HDC dc = GetDC(window);
    PIXELFORMATDESCRIPTOR pfd{};
    pfd.nSize = sizeof pfd;
    pfd.nVersion = 1;
    pfd.dwFlags = PFD_DRAW_TO_WINDOW | PFD_SUPPORT_OPENGL | PFD_DOUBLEBUFFER;
    pfd.iPixelType = PFD_TYPE_RGBA;
    pfd.cColorBits = 32;
    pfd.cDepthBits = 24;
    const int format = ChoosePixelFormat(dc, &pfd);
    if (!format || !SetPixelFormat(dc, format, &pfd)) return false;
    HGLRC context = wglCreateContext(dc);
    if (!context || !wglMakeCurrent(dc, context)) return false;
    glewExperimental = GL_TRUE;
    ready = glewInit() == GLEW_OK;
    return ready;
}

}  // namespace testsupport
