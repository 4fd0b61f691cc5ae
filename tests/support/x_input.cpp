/*
 * Sends synthetic key, button and pointer input to an X server through XTest, and a close request
 * as a client message. Most functions share one connection, opened on first use to the display
 * that DISPLAY names; PressKeyOn keeps a second one for the display it is given. Input ends in an
 * XSync, so on return the server has handled it, though the program under test may not have read
 * its events yet.
 */
#include "tests/support/x_input.h"

#include <SDL.h>
#include <SDL_syswm.h>
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>

namespace testsupport {

namespace {

Display* Connection() {
    static Display* display = XOpenDisplay(nullptr);
    return display;
}

void Key(Display* d, unsigned long keysym, bool down) {
    // XTest wants a keycode, so the keysym goes through the keyboard mapping and no Shift is
    // added. CurrentTime is 0, which here means no delay.
    XTestFakeKeyEvent(d, XKeysymToKeycode(d, keysym), down, CurrentTime);
}

void Key(unsigned long keysym, bool down) { Key(Connection(), keysym, down); }

}  // namespace

void Flush() {
    if (Display* d = Connection()) XSync(d, False);
}

void PressKey(unsigned long keysym) {
    Key(keysym, true);
    Key(keysym, false);
    Flush();
}

void PressKeyOn(const std::string& display, unsigned long keysym) {
    static std::string name;
    static Display* d = nullptr;
    // A failed open leaves d null, so the next call tries again.
    if (!d || name != display) {
        if (d) XCloseDisplay(d);
        name = display;
        d = XOpenDisplay(display.c_str());
    }
    if (!d) return;
    Key(d, keysym, true);
    Key(d, keysym, false);
    XSync(d, False);
}

void PressChord(unsigned long held, unsigned long keysym) {
    Key(held, true);
    Key(keysym, true);
    Key(keysym, false);
    Key(held, false);
    Flush();
}

void SetLeftButton(bool down) { SetButton(1, down); }

void SetButton(unsigned button, bool down) {
    XTestFakeButtonEvent(Connection(), button, down, CurrentTime);
    Flush();
}

void MovePointer(int x, int y) {
    Display* d = Connection();
    XWarpPointer(d, None, DefaultRootWindow(d), 0, 0, 0, 0, x, y);
    Flush();
}

void RequestClose(SDL_Window* window) {
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!SDL_GetWindowWMInfo(window, &info)) return;
    Display* d = Connection();
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = info.info.x11.window;
    event.xclient.message_type = XInternAtom(d, "WM_PROTOCOLS", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = long(XInternAtom(d, "WM_DELETE_WINDOW", False));
    event.xclient.data.l[1] = CurrentTime;
    // With NoEventMask the event goes to the client that created the window.
    XSendEvent(d, info.info.x11.window, False, NoEventMask, &event);
    Flush();
}

}  // namespace testsupport
