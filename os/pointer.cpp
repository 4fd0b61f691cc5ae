// The pointer as the whole desktop sees it, asked of the X server each time: SDL's own
// global mouse state is a cache refreshed only by the events it has pumped.
#include "os/os.h"

#include <X11/Xlib.h>
#include <unistd.h>

namespace os {

namespace {

struct PointerState {
    bool ok = false;
    Point position;
    unsigned buttons = 0;
};

// One connection per process (a forked child opens its own).
Display* PointerDisplay() {
    static Display* display = nullptr;
    static pid_t owner = 0;
    if (!display || owner != getpid()) {
        display = XOpenDisplay(nullptr);
        owner = getpid();
    }
    return display;
}

PointerState QueryPointer() {
    Display* display = PointerDisplay();
    PointerState state;
    if (!display) return state;
    Window root = 0, child = 0;
    int rootX = 0, rootY = 0, winX = 0, winY = 0;
    unsigned mask = 0;
    state.ok = XQueryPointer(display, DefaultRootWindow(display), &root, &child, &rootX, &rootY,
                             &winX, &winY, &mask);
    state.position = {rootX, rootY};
    state.buttons = mask;
    return state;
}

}  // namespace

Point PointerPosition() { return QueryPointer().position; }

bool IsLeftButtonDown() { return (QueryPointer().buttons & Button1Mask) != 0; }

void WarpPointer(int32_t x, int32_t y) {
    Display* display = PointerDisplay();
    if (!display) return;
    XWarpPointer(display, None, DefaultRootWindow(display), 0, 0, 0, 0, x, y);
    XFlush(display);
}

}  // namespace os
