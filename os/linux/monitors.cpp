// The monitors of the X screen as the desktop arranges them (RandR 1.5 monitors: one per
// output, or as the user grouped or split them), asked of the X server each time.
#include "os/os.h"

#include <X11/Xlib.h>
#include <X11/extensions/Xrandr.h>

namespace os {

std::vector<Monitor> ListMonitors() {
    std::vector<Monitor> monitors;
    Display* display = XOpenDisplay(nullptr);
    if (!display) return monitors;
    int event = 0, error = 0, major = 0, minor = 0;
    if (XRRQueryExtension(display, &event, &error) && XRRQueryVersion(display, &major, &minor) &&
        (major > 1 || (major == 1 && minor >= 5))) {
        int count = 0;
        XRRMonitorInfo* info = XRRGetMonitors(display, DefaultRootWindow(display), True, &count);
        for (int i = 0; i < count; ++i) {
            monitors.push_back({info[i].x, info[i].y, info[i].width, info[i].height, info[i].primary != 0});
        }
        if (info) XRRFreeMonitors(info);
    }
    XCloseDisplay(display);
    return monitors;
}

}  // namespace os
