#include <GL/glew.h>
#include <GL/glu.h>
#include <SDL.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <cstdlib>
#include <cstring>

#include "platform/linux/screen_mode.h"
#include "platform/platform.h"

namespace {

// The request asks for colour and depth bits equal to the mode's depth and 32 stencil
// bits. X servers offer less (no 32-bit depth or stencil buffers), so like the system
// call it stands for, creation takes the closest format: depth, then stencil, step down.
SDL_Window* CreateWithClosestFormat(const char* title, int32_t x, int32_t y, int32_t width,
                                    int32_t height, uint32_t flags, int32_t bits) {
    const int colour = bits <= 16 ? 5 : 8;
    const int depths[] = {bits, 24, 16};
    const int stencils[] = {32, 8, 0};
    for (int depth : depths) {
        if (depth > bits) continue;
        for (int stencil : stencils) {
            SDL_GL_ResetAttributes();
            SDL_GL_SetAttribute(SDL_GL_RED_SIZE, colour);
            SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, bits <= 16 ? 6 : 8);
            SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, colour);
            SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, depth);
            SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, stencil);
            SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
            SDL_GL_SetAttribute(SDL_GL_ACCUM_RED_SIZE, 0);
            SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_COMPATIBILITY);
            if (SDL_Window* w = SDL_CreateWindow(title, x, y, width, height, flags | SDL_WINDOW_OPENGL)) {
                return w;
            }
        }
    }
    gRenderer.pixelFormatFailed = true;
    return SDL_CreateWindow(title, x, y, width, height, flags);
}

// A mode of exactly width x height, preferring the desktop's format and refresh rate.
bool FindDisplayMode(int32_t width, int32_t height, const SDL_DisplayMode& current,
                     SDL_DisplayMode* out) {
    bool found = false;
    for (int i = 0, n = SDL_GetNumDisplayModes(0); i < n; ++i) {
        SDL_DisplayMode mode{};
        if (SDL_GetDisplayMode(0, i, &mode) != 0 || mode.w != width || mode.h != height) continue;
        bool better = !found || (mode.format == current.format && out->format != current.format) ||
                      (mode.format == out->format && mode.refresh_rate == current.refresh_rate);
        if (better) *out = mode;
        found = true;
    }
    return found;
}

int IgnoreXError(Display*, XErrorEvent*) { return 0; }

// A path that ends the process early (an image that cannot be decoded, an audio library
// that cannot be loaded) still puts the desktop back.
void RestoreDesktopAtExit() {
    if (gRenderer.window && gRenderer.fullScreen) {
        SDL_SetWindowFullscreen(gRenderer.window, 0);
        os::ShowPointer(true);
    }
    RestoreScreenMode();
    RestoreDisplayGamma();
    StopDisplayGuard();
}

// True when a window manager runs on the display. Without one nobody answers a full-screen
// request (SDL waits a tenth of a second for the answer), and a borderless window of the
// desktop's size already covers the screen.
bool WindowManagerRuns() {
    Display* display = XOpenDisplay(nullptr);
    if (!display) return true;
    const Atom check = XInternAtom(display, "_NET_SUPPORTING_WM_CHECK", True);
    bool found = false;
    if (check != None) {
        Atom type = None;
        int format = 0;
        unsigned long count = 0, after = 0;
        unsigned char* value = nullptr;
        found = XGetWindowProperty(display, DefaultRootWindow(display), check, 0, 1, False, XA_WINDOW, &type,
                                   &format, &count, &after, &value) == Success &&
                type == XA_WINDOW && count == 1;
        if (value) XFree(value);
    }
    XCloseDisplay(display);
    return found;
}

}  // namespace

SDL_Window* CreateSaverWindow(const char* title, int32_t width, int32_t height) {
    gRenderer.pixelFormatFailed = false;
    if (!os::InitVideo()) return nullptr;

    // The room goes on the primary monitor; the others are covered black below.
    const std::vector<os::Monitor> monitors = os::ListMonitors();
    const os::Monitor room = os::PrimaryMonitor(monitors);
    SDL_DisplayMode current{}, target{};
    uint32_t flags = SDL_WINDOW_BORDERLESS;
    bool switchMode = false, switchOurselves = false;
    if (SDL_GetDesktopDisplayMode(0, &current) != 0) {
        os::ShowMessageBox("Could Not Enum Display Settings", "Error");
    } else if (width == current.w && height == current.h) {
        // The desktop size: nothing to switch.
        if (WindowManagerRuns()) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
    } else if (monitors.size() > 1 && width == room.width && height == room.height) {
        // A monitor carved out of a larger output: a window over it, nothing to switch.
    } else if (FindDisplayMode(width, height, current, &target)) {
        switchMode = true;
    } else if (ScreenOffersMode(width, height, room)) {
        // A mode SDL does not know: its RandR layer is off on this display. A window of the
        // mode's size at the CRTC's corner covers the CRTC once it has switched.
        switchOurselves = true;
    } else {
        os::ShowMessageBox("Display Mode Not Compatible", "Error");
        os::PostQuit(0);
    }

    static const bool kRestoreRegistered = std::atexit(RestoreDesktopAtExit) == 0;
    (void)kRestoreRegistered;
    os::ShowPointer(false);
    // Loading GL makes a first context to ask for extensions; a server that refuses it (an
    // indirect context it does not allow) must not end the process here: the context check
    // at GL start-up says what is wrong instead.
    const XErrorHandler previous = XSetErrorHandler(IgnoreXError);
    SDL_Window* window = CreateWithClosestFormat(title, room.x, room.y, width, height, flags,
                                                 gRenderer.bitsPerPixel);
    XSetErrorHandler(previous);
    if (!window) return nullptr;
    // Before the mode changes, so that a saver killed at any moment gets its mode back.
    if (switchMode || switchOurselves) StartDisplayGuard();
    if (monitors.size() > 1) CoverOtherMonitors(monitors, room);
    if ((switchMode && (SDL_SetWindowDisplayMode(window, &target) != 0 ||
                        SDL_SetWindowFullscreen(window, SDL_WINDOW_FULLSCREEN) != 0)) ||
        (switchOurselves && !SwitchScreenMode(width, height, room))) {
        os::ShowMessageBox("Display Mode Not Compatible", "Error");
        os::PostQuit(0);
    }
    SDL_ShowWindow(window);
    SDL_RaiseWindow(window);
    os::RegisterWindowProcedure(SDL_GetWindowID(window), SaverWindowProcedure);
    return window;
}

uint32_t WindowNumber(NativeWindow window) { return SDL_GetWindowID(window); }

void SetWindowIcon(SDL_Window* window, uint32_t width, uint32_t height, const uint8_t* rgbaBottomFirst) {
    if (!window || !rgbaBottomFirst || width == 0 || height == 0) return;
    SDL_Surface* icon = SDL_CreateRGBSurfaceWithFormat(0, int(width), int(height), 32, SDL_PIXELFORMAT_RGBA32);
    if (!icon) return;
    const size_t rowBytes = size_t(width) * 4;
    for (uint32_t y = 0; y < height; ++y) {  // the surface wants the top row first
        std::memcpy(static_cast<uint8_t*>(icon->pixels) + size_t(y) * size_t(icon->pitch),
                    rgbaBottomFirst + size_t(height - 1 - y) * rowBytes, rowBytes);
    }
    SDL_SetWindowIcon(window, icon);
    SDL_FreeSurface(icon);
}

bool CreateWindowContext(Renderer& renderer, bool* swapFollowsDisplay) {
    renderer.glContext = SDL_GL_CreateContext(renderer.window);
    if (!renderer.glContext) return false;
    SDL_GL_MakeCurrent(renderer.window, renderer.glContext);
    *swapFollowsDisplay = SDL_GL_SetSwapInterval(1) == 0;
    return true;
}

void DeleteWindowContext(Renderer& renderer) {
    SDL_GL_MakeCurrent(renderer.window, nullptr);
    SDL_GL_DeleteContext(renderer.glContext);
    renderer.glContext = nullptr;
}

void LeaveFullScreen(Renderer& renderer) {
    if (renderer.window) SDL_SetWindowFullscreen(renderer.window, 0);  // restores SDL's mode
    RestoreScreenMode();
}

void SwapSaverWindow(Renderer& renderer) { SDL_GL_SwapWindow(renderer.window); }

ScreenArea SaverWindowArea(const Renderer& renderer) {
    ScreenArea area;
    if (!renderer.window) return area;
    SDL_GetWindowPosition(renderer.window, &area.x, &area.y);
    SDL_GetWindowSize(renderer.window, &area.width, &area.height);
    return area;
}

int DisplayRefreshRate(const Renderer& renderer) {
    SDL_DisplayMode mode{};
    const int display = renderer.window ? SDL_GetWindowDisplayIndex(renderer.window) : 0;
    return SDL_GetCurrentDisplayMode(display < 0 ? 0 : display, &mode) == 0 ? mode.refresh_rate : 0;
}

void DestroySaverWindow(Renderer& renderer) {
    RemoveMonitorCovers();
    if (!renderer.window) return;
    os::UnregisterWindowProcedure(renderer.windowId);
    SDL_DestroyWindow(renderer.window);
    renderer.window = nullptr;
}
