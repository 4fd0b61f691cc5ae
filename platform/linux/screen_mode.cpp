// The room's CRTC on the default screen takes the mode; the display guard, started before
// the switch, puts it back after a crash.
#include "platform/linux/screen_mode.h"

#include <X11/Xlib.h>
#include <X11/extensions/Xrandr.h>

#include <algorithm>
#include <cstdlib>
#include <vector>

namespace {

// Passed by value from Choose to the switch and kept for the restore; crtc, mode and current are
// XIDs, so 0 means none, and a mode of 0 tells callers there is nothing to switch to.
struct CrtcChoice {
    RRCrtc crtc = 0;
    RRMode mode = 0;  // the mode asked for
    RRMode current = 0;
    int x = 0, y = 0;
    Rotation rotation = RR_Rotate_0;
    std::vector<RROutput> outputs;
};

// What the switch changed, to put back.
struct Switched {
    Display* display = nullptr;
    CrtcChoice crtc;  // `current` is the mode to restore
    bool grew = false;
    int width = 0, height = 0, widthMm = 0, heightMm = 0;  // the screen's before
};
// A non-null display here means a switch is in force; the connection stays open until
// RestoreScreenMode closes it.
Switched gSwitched;

int gErrors = 0;
// Stands in for Xlib's default handler, which would end the process on a refused request.
int CountError(Display*, XErrorEvent*) {
    ++gErrors;
    return 0;
}

// Sends what is queued and says whether the server refused any of it.
bool Refused(Display* display) {
    // Errors arrive asynchronously, so without this round trip the count would be read before the
    // server had answered.
    XSync(display, False);
    const bool refused = gErrors != 0;
    // Starting again from zero makes the next call answer only for the requests made after this
    // one.
    gErrors = 0;
    return refused;
}

// Dots per second over dots per frame: 148500000 / (2200 * 1125) gives 60 Hz. Zero totals give 0
// instead of a division by zero.
double RefreshOf(const XRRModeInfo& mode) {
    const double dots = double(mode.hTotal) * double(mode.vTotal);
    return dots > 0 ? double(mode.dotClock) / dots : 0;
}

// The result points into res, so it must not be used after the resources are freed.
const XRRModeInfo* ModeInfo(const XRRScreenResources* res, RRMode id) {
    for (int i = 0; i < res->nmode; ++i) {
        if (res->modes[i].id == id) return &res->modes[i];
    }
    return nullptr;
}

// The lit CRTC at the room's corner (the first lit one when none is there) and its output's
// mode of that size nearest the refresh rate it runs at now.
CrtcChoice Choose(Display* display, XRRScreenResources* res, const os::Monitor& room, int width, int height) {
    CrtcChoice best;
    for (int i = 0; i < res->ncrtc; ++i) {
        XRRCrtcInfo* info = XRRGetCrtcInfo(display, res, res->crtcs[i]);
        if (!info) continue;
        // Requiring an output also makes outputs[0] below valid.
        const bool lit = info->mode != None && info->noutput > 0;
        const bool atRoom = info->x == room.x && info->y == room.y;
        if (lit && (best.crtc == 0 || atRoom)) {
            // The outputs are copied because info is freed just below.
            best = CrtcChoice{res->crtcs[i], 0, info->mode, info->x, info->y, info->rotation,
                              std::vector<RROutput>(info->outputs, info->outputs + info->noutput)};
        }
        XRRFreeCrtcInfo(info);
        if (lit && atRoom) break;
    }
    if (best.crtc == 0) return best;
    XRROutputInfo* output = XRRGetOutputInfo(display, res, best.outputs[0]);
    if (!output) return CrtcChoice{};
    const XRRModeInfo* now = ModeInfo(res, best.current);
    // If the current mode is not listed this is 0, and the search then settles on the lowest
    // refresh rate.
    const double refresh = now ? RefreshOf(*now) : 0;
    double nearest = 0;
    for (int i = 0; i < output->nmode; ++i) {
        const XRRModeInfo* mode = ModeInfo(res, output->modes[i]);
        if (!mode || int(mode->width) != width || int(mode->height) != height) continue;
        const double distance = std::abs(RefreshOf(*mode) - refresh);
        // Running at 60 Hz, 59.94 beats 144 (distances 0.06 and 84); on a tie the earlier mode
        // stays.
        if (best.mode == 0 || distance < nearest) {
            best.mode = mode->id;
            nearest = distance;
        }
    }
    XRRFreeOutputInfo(output);
    if (best.mode == 0) return CrtcChoice{};
    return best;
}

// CRTC and output requests came with RandR 1.2, so 1.1 fails while 1.2 and 2.0 pass.
bool HasRandr12(Display* display) {
    int event = 0, error = 0, major = 0, minor = 0;
    return XRRQueryExtension(display, &event, &error) && XRRQueryVersion(display, &major, &minor) &&
           (major > 1 || (major == 1 && minor >= 2));
}

}  // namespace

bool ScreenOffersMode(int width, int height, const os::Monitor& room) {
    Display* display = XOpenDisplay(nullptr);
    if (!display) return false;
    bool offered = false;
    if (HasRandr12(display)) {
        if (XRRScreenResources* res = XRRGetScreenResourcesCurrent(display, DefaultRootWindow(display))) {
            // Uses the same choice as SwitchScreenMode, so both look at the same CRTC and the same
            // modes.
            offered = Choose(display, res, room, width, height).mode != 0;
            XRRFreeScreenResources(res);
        }
    }
    XCloseDisplay(display);
    return offered;
}

bool SwitchScreenMode(int width, int height, const os::Monitor& room) {
    // An earlier switch is undone first; otherwise its mode would be recorded as the one to
    // restore and its connection lost.
    RestoreScreenMode();
    Display* display = XOpenDisplay(nullptr);
    if (!display) return false;
    XRRScreenResources* res = HasRandr12(display)
                                  ? XRRGetScreenResourcesCurrent(display, DefaultRootWindow(display))
                                  : nullptr;
    CrtcChoice choice = res ? Choose(display, res, room, width, height) : CrtcChoice{};
    if (choice.mode == 0) {
        if (res) XRRFreeScreenResources(res);
        XCloseDisplay(display);
        return false;
    }
    const Window root = DefaultRootWindow(display);
    const int screen = DefaultScreen(display);
    Switched s;
    s.display = display;
    s.crtc = choice;
    s.width = DisplayWidth(display, screen);
    s.height = DisplayHeight(display, screen);
    s.widthMm = DisplayWidthMM(display, screen);
    s.heightMm = DisplayHeightMM(display, screen);
    const XErrorHandler previous = XSetErrorHandler(CountError);
    gErrors = 0;
    // A CRTC must fit inside the screen: a larger mode needs a larger screen first, at the
    // same density.
    const int needWidth = std::max(s.width, choice.x + width), needHeight = std::max(s.height, choice.y + height);
    bool ok = true;
    if (needWidth != s.width || needHeight != s.height) {
        // Millimetres scale with pixels: 508 mm at 1920 becomes 677 at 2560. The max with 1 avoids
        // dividing by zero.
        XRRSetScreenSize(display, root, needWidth, needHeight, s.widthMm * needWidth / std::max(s.width, 1),
                         s.heightMm * needHeight / std::max(s.height, 1));
        ok = !Refused(display);
        s.grew = ok;
    }
    if (ok) {
        XRRSetCrtcConfig(display, res, choice.crtc, CurrentTime, choice.x, choice.y, choice.mode, choice.rotation,
                         choice.outputs.data(), int(choice.outputs.size()));
        ok = !Refused(display);
    }
    XRRFreeScreenResources(res);
    XSetErrorHandler(previous);
    // Stored even on failure, because RestoreScreenMode works from it and closes the connection.
    gSwitched = s;
    if (!ok) RestoreScreenMode();  // a screen that grew for nothing goes back
    return ok;
}

void RestoreScreenMode() {
    Switched s = gSwitched;
    // Cleared at once, so a second call finds no display and does nothing.
    gSwitched = Switched{};
    if (!s.display) return;
    Display* display = s.display;
    const Window root = DefaultRootWindow(display);
    const XErrorHandler previous = XSetErrorHandler(CountError);
    gErrors = 0;
    if (XRRScreenResources* res = XRRGetScreenResourcesCurrent(display, root)) {
        XRRSetCrtcConfig(display, res, s.crtc.crtc, CurrentTime, s.crtc.x, s.crtc.y, s.crtc.current,
                         s.crtc.rotation, s.crtc.outputs.data(), int(s.crtc.outputs.size()));
        XRRFreeScreenResources(res);
    }
    // Only after the CRTC has its old mode back, since the server refuses a screen smaller than an
    // active CRTC needs.
    if (s.grew) XRRSetScreenSize(display, root, s.width, s.height, s.widthMm, s.heightMm);
    // Called for its round trip: late errors must reach CountError before the previous handler
    // returns.
    Refused(display);
    XSetErrorHandler(previous);
    XCloseDisplay(display);
}
