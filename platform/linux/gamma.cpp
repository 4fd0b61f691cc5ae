// Display gamma through the XRandR ramps of the screen's CRTCs. The saver's own X
// connection is kept apart from SDL's so that ramps can be read and written at any time.
#include "platform/platform.h"

#include <X11/Xlib.h>
#include <X11/extensions/Xrandr.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <vector>

namespace {

struct CrtcRamp {
    RRCrtc crtc = 0;
    std::vector<uint16_t> red, green, blue;
};

Display* gDisplay = nullptr;
pid_t gDisplayOwner = 0;
std::vector<CrtcRamp> gSaved;

// A connection is never shared with a forked child: the child opens its own.
Display* GammaDisplay() {
    if (!gDisplay || gDisplayOwner != getpid()) {
        gDisplay = XOpenDisplay(nullptr);
        gDisplayOwner = getpid();
    }
    return gDisplay;
}

// The part of the screen the saver covers; empty until chosen, and then every output counts.
ScreenArea gGammaArea;

// The CRTCs of the screen that light an output inside the chosen area: a monitor the saver
// does not cover keeps its ramp.
std::vector<RRCrtc> ScreenCrtcs(Display* display) {
    std::vector<RRCrtc> crtcs;
    int event = 0, error = 0;
    if (!XRRQueryExtension(display, &event, &error)) return crtcs;
    XRRScreenResources* res = XRRGetScreenResourcesCurrent(display, DefaultRootWindow(display));
    if (!res) return crtcs;
    std::vector<ScreenArea> areas;
    for (int i = 0; i < res->ncrtc; ++i) {
        ScreenArea area;
        if (XRRCrtcInfo* info = XRRGetCrtcInfo(display, res, res->crtcs[i])) {
            if (info->mode != 0) area = {info->x, info->y, int32_t(info->width), int32_t(info->height)};
            XRRFreeCrtcInfo(info);
        }
        areas.push_back(area);
    }
    for (size_t i : OutputsCovering(areas, gGammaArea)) crtcs.push_back(res->crtcs[i]);
    XRRFreeScreenResources(res);
    return crtcs;
}

bool ReadCrtc(Display* display, RRCrtc crtc, CrtcRamp* out) {
    int size = XRRGetCrtcGammaSize(display, crtc);
    if (size <= 0) return false;
    XRRCrtcGamma* gamma = XRRGetCrtcGamma(display, crtc);
    if (!gamma) return false;
    out->crtc = crtc;
    out->red.assign(gamma->red, gamma->red + gamma->size);
    out->green.assign(gamma->green, gamma->green + gamma->size);
    out->blue.assign(gamma->blue, gamma->blue + gamma->size);
    XRRFreeGamma(gamma);
    return true;
}

void WriteCrtc(Display* display, const CrtcRamp& ramp) {
    int size = int(ramp.red.size());
    if (size <= 0 || XRRGetCrtcGammaSize(display, ramp.crtc) != size) return;
    XRRCrtcGamma* gamma = XRRAllocGamma(size);
    if (!gamma) return;
    for (int i = 0; i < size; ++i) {
        gamma->red[i] = ramp.red[size_t(i)];
        gamma->green[i] = ramp.green[size_t(i)];
        gamma->blue[i] = ramp.blue[size_t(i)];
    }
    XRRSetCrtcGamma(display, ramp.crtc, gamma);
    XRRFreeGamma(gamma);
}

// Samples a 256-entry table onto a ramp of `size` entries.
std::vector<uint16_t> Resample(const uint16_t* table, int size) {
    std::vector<uint16_t> out(static_cast<size_t>(size));
    for (int j = 0; j < size; ++j) out[size_t(j)] = table[size == 256 ? j : j * 256 / size];
    return out;
}

}  // namespace

void SetGammaArea(const ScreenArea& area) { gGammaArea = area; }

void SetGammaExponent(double exponent) {
    Display* display = GammaDisplay();
    if (!display) return;
    GammaRamp ramp = BuildGammaRamp(exponent);
    for (RRCrtc crtc : ScreenCrtcs(display)) {
        int size = XRRGetCrtcGammaSize(display, crtc);
        if (size <= 0) continue;
        CrtcRamp out{crtc, Resample(ramp.red, size), Resample(ramp.green, size), Resample(ramp.blue, size)};
        WriteCrtc(display, out);
    }
    XSync(display, False);
}

double MeasureGammaExponent() {
    GammaRamp ramp;  // a failed read leaves zeros
    Display* display = GammaDisplay();
    if (display) {
        for (RRCrtc crtc : ScreenCrtcs(display)) {
            CrtcRamp current;
            if (!ReadCrtc(display, crtc, &current)) continue;
            int size = int(current.red.size());
            for (int i = 0; i < 256; ++i) {
                size_t j = size_t(i * size / 256);
                ramp.red[i] = current.red[j];
                ramp.green[i] = current.green[j];
                ramp.blue[i] = current.blue[j];
            }
            break;
        }
    }
    return MeasureRampExponent(ramp);
}

void SaveDisplayGamma() {
    Display* display = GammaDisplay();
    if (!display || !gSaved.empty()) return;
    for (RRCrtc crtc : ScreenCrtcs(display)) {
        CrtcRamp ramp;
        if (ReadCrtc(display, crtc, &ramp)) gSaved.push_back(std::move(ramp));
    }
    if (!gSaved.empty()) StartDisplayGuard();
}

void RestoreDisplayGamma() {
    Display* display = GammaDisplay();
    if (display) {
        for (const CrtcRamp& ramp : gSaved) WriteCrtc(display, ramp);
        XSync(display, False);
    }
    gSaved.clear();
    DisplayGuardDone(kGuardGammaRestored);
}
