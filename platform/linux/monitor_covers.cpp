// With several monitors the room shows on one; every other monitor gets a black window, so
// that the saver hides the whole desktop. They are plain X windows on a connection of their
// own: the server paints their black background itself, they take no focus (keys go to the
// room's window) and show no cursor; a click or a key ends the saver as anywhere else.
#include <X11/Xlib.h>

#include <vector>

#include "platform/platform.h"

namespace {

Display* gDisplay = nullptr;
std::vector<Window> gCovers;

Cursor InvisibleCursor(Display* display, Window window) {
    static const char kEmpty[8] = {};
    Pixmap blank = XCreateBitmapFromData(display, window, kEmpty, 8, 8);
    XColor black{};
    Cursor cursor = XCreatePixmapCursor(display, blank, blank, &black, &black, 0, 0);
    XFreePixmap(display, blank);
    return cursor;
}

}  // namespace

void CoverOtherMonitors(const std::vector<os::Monitor>& monitors, const os::Monitor& room) {
    if (!gDisplay) gDisplay = XOpenDisplay(nullptr);
    if (!gDisplay) return;
    const int screen = DefaultScreen(gDisplay);
    const Window root = RootWindow(gDisplay, screen);
    Cursor cursor = 0;
    for (const os::Monitor& m : MonitorsToCover(monitors, room)) {
        XSetWindowAttributes set{};
        set.background_pixel = BlackPixel(gDisplay, screen);
        set.override_redirect = True;
        Window cover = XCreateWindow(gDisplay, root, m.x, m.y, unsigned(m.width), unsigned(m.height), 0,
                                     CopyFromParent, InputOutput, CopyFromParent,
                                     CWBackPixel | CWOverrideRedirect, &set);
        if (!cursor) cursor = InvisibleCursor(gDisplay, cover);
        XDefineCursor(gDisplay, cover, cursor);
        XStoreName(gDisplay, cover, "Tindervale");
        XMapRaised(gDisplay, cover);
        gCovers.push_back(cover);
    }
    if (cursor) XFreeCursor(gDisplay, cursor);
    XSync(gDisplay, False);
}

void RemoveMonitorCovers() {
    if (!gDisplay) return;
    for (Window cover : gCovers) XDestroyWindow(gDisplay, cover);
    gCovers.clear();
    XCloseDisplay(gDisplay);
    gDisplay = nullptr;
}
