// The message queue over SDL's events, translated to the window messages the procedures expect.
#include <SDL.h>
#include <X11/Xlib.h>

#include <cstring>

#include "os/system.h"

namespace os {

namespace {

bool gVideoUp = false;

uint32_t VirtualKey(SDL_Keycode key) {
    if (key >= SDLK_a && key <= SDLK_z) return 'A' + uint32_t(key - SDLK_a);
    if (key >= SDLK_0 && key <= SDLK_9) return '0' + uint32_t(key - SDLK_0);
    if (key >= SDLK_F1 && key <= SDLK_F12) return 0x70 + uint32_t(key - SDLK_F1);
    switch (key) {
        case SDLK_SPACE: return key::Space;
        case SDLK_BACKSPACE: return 0x08;
        case SDLK_TAB: return 0x09;
        case SDLK_RETURN: case SDLK_KP_ENTER: return 0x0D;
        case SDLK_LSHIFT: case SDLK_RSHIFT: return 0x10;
        case SDLK_LCTRL: case SDLK_RCTRL: return 0x11;
        case SDLK_LALT:
        case SDLK_RALT: return key::Alt;
        case SDLK_PAUSE: return 0x13;
        case SDLK_CAPSLOCK: return 0x14;
        case SDLK_ESCAPE: return 0x1B;
        case SDLK_PAGEUP: return 0x21;
        case SDLK_PAGEDOWN: return 0x22;
        case SDLK_END: return 0x23;
        case SDLK_HOME: return 0x24;
        case SDLK_LEFT: return 0x25;
        case SDLK_UP: return 0x26;
        case SDLK_RIGHT: return 0x27;
        case SDLK_DOWN: return 0x28;
        case SDLK_INSERT: return 0x2D;
        case SDLK_DELETE: return 0x2E;
        case SDLK_LGUI: return 0x5B;
        case SDLK_RGUI: return 0x5C;
        default: return 0xE6;  // an OEM code: some key that is neither Space nor Alt
    }
}

// Keys pressed with Alt held, Alt itself and F10 are system keys, as on the platform the
// window procedures were written for.
bool IsSystemKey(const SDL_KeyboardEvent& key) {
    SDL_Keycode code = key.keysym.sym;
    return (key.keysym.mod & KMOD_ALT) || code == SDLK_LALT || code == SDLK_RALT || code == SDLK_F10;
}

bool Translate(const SDL_Event& event, Message* out) {
    switch (event.type) {
        case SDL_KEYDOWN:
        case SDL_KEYUP: {
            bool down = event.type == SDL_KEYDOWN;
            bool sys = IsSystemKey(event.key);
            out->window = event.key.windowID;
            out->message =
                down ? (sys ? msg::SysKeyDown : msg::KeyDown) : (sys ? msg::SysKeyUp : msg::KeyUp);
            out->wParam = VirtualKey(event.key.keysym.sym);
            out->lParam = (event.key.keysym.mod & KMOD_ALT) ? (int64_t(1) << 29) : 0;
            return true;
        }
        case SDL_MOUSEBUTTONDOWN:
            // A tap can press and release between two polls of the button; its press
            // still arrives here.
            if (event.button.button != SDL_BUTTON_LEFT) return false;
            out->window = event.button.windowID;
            out->message = msg::LeftButtonDown;
            out->lParam = (int64_t(event.button.y & 0xFFFF) << 16) | (event.button.x & 0xFFFF);
            return true;
        case SDL_WINDOWEVENT:
            out->window = event.window.windowID;
            switch (event.window.event) {
                case SDL_WINDOWEVENT_CLOSE: out->message = msg::Close; return true;
                case SDL_WINDOWEVENT_EXPOSED: out->message = msg::Paint; return true;
                case SDL_WINDOWEVENT_SIZE_CHANGED:
                    out->message = msg::Size;
                    out->lParam = (int64_t(event.window.data2) << 16) | (event.window.data1 & 0xFFFF);
                    return true;
                default: return false;
            }
        default:
            return false;
    }
}

// SDL's RandR layer lists the outputs of every X screen in screen order, each screen with its
// own origin at (0,0), and puts a window on the first output whose area holds it: always
// screen 0. Without RandR it knows one display, the screen DISPLAY names. Only a display
// whose default screen is another one needs that.
bool DefaultScreenIsFirst() {
    Display* display = XOpenDisplay(nullptr);
    if (!display) return true;
    const bool first = DefaultScreen(display) == 0;
    XCloseDisplay(display);
    return first;
}

}  // namespace

bool InitVideo() {
    if (gVideoUp) return true;
    // A screensaver must not hold off the desktop's own idle handling, and the signals
    // stay ours so that the display can be restored on SIGINT and SIGTERM.
    SDL_SetHint(SDL_HINT_VIDEO_ALLOW_SCREENSAVER, "1");
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    if (!DefaultScreenIsFirst()) SDL_SetHint(SDL_HINT_VIDEO_X11_XRANDR, "0");
    if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) return false;
    // Without a display SDL falls back to drivers that draw nowhere; a saver on one would
    // run unseen for ever, so they count as no display at all.
    const char* driver = SDL_GetCurrentVideoDriver();
    if (!driver || std::strcmp(driver, "offscreen") == 0 || std::strcmp(driver, "dummy") == 0) {
        SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
        return false;
    }
    gVideoUp = true;
    return true;
}

void ShutdownVideo() {
    if (!gVideoUp) return;
    SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
    gVideoUp = false;
}

bool system::PollMessage(Message* out) {
    if (!gVideoUp) return false;
    SDL_Event event;
    while (SDL_PollEvent(&event)) {
        *out = Message{};
        if (Translate(event, out)) return true;
    }
    return false;
}

void ShowPointer(bool show) {
    if (gVideoUp) SDL_ShowCursor(show ? SDL_ENABLE : SDL_DISABLE);
}

ScreenSize PrimaryScreenSize() {
    // SDL knows outputs, not monitors the desktop split or grouped: ask for those first.
    const std::vector<Monitor> monitors = ListMonitors();
    if (monitors.size() > 1) {
        const Monitor primary = PrimaryMonitor(monitors);
        return {primary.width, primary.height};
    }
    SDL_DisplayMode mode{};
    if (!InitVideo() || SDL_GetDesktopDisplayMode(0, &mode) != 0) return {};
    return {mode.w, mode.h};
}

}  // namespace os
