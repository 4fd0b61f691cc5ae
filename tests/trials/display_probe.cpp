// What the fault trials compare before and after a saver run, as one line of text:
//   display-probe state       "mode=1024x768 screen=1024x768 cursor=<hash>": the first CRTC's
//                             mode, the screen's size
//   display-probe calibrate   puts a curve on every CRTC that no power curve matches
//   display-probe calibrated  status 0 when every CRTC holds exactly that curve, so that only
//                             an exact restore of the ramps passes
#include <X11/Xlib.h>
#include <X11/extensions/Xfixes.h>
#include <X11/extensions/Xrandr.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <vector>

namespace {

struct Hash {
    uint64_t value = 1469598103934665603ull;  // FNV-1a
    // Feeds the word in as eight bytes, lowest first, so the result doesn't depend on the
    // machine's byte order. The order of calls does change it.
    void Add(uint64_t word) {
        for (int i = 0; i < 8; ++i) value = (value ^ ((word >> (8 * i)) & 0xFF)) * 1099511628211ull;
    }
};

// Copies the ids out so that the resources can be freed here; the list is empty when the query
// fails.
std::vector<RRCrtc> Crtcs(Display* display) {
    XRRScreenResources* res = XRRGetScreenResourcesCurrent(display, DefaultRootWindow(display));
    std::vector<RRCrtc> crtcs;
    if (res) crtcs.assign(res->crtcs, res->crtcs + res->ncrtc);
    XRRFreeScreenResources(res);
    return crtcs;
}

// The calibration curve at entry i of a ramp of `size` entries.
void Curve(int i, int size, uint16_t* red, uint16_t* green, uint16_t* blue) {
    // Needs size > 1, or this divides by zero; both callers skip smaller ramps. x runs from 0 to
    // 1, and the largest values, about 60181, 60900 and 62258, fit in 16 bits.
    double x = double(i) / (size - 1);
    *red = uint16_t(65535 * (x * x * (3 - 2 * x)) * 0.9 + 1200);
    *green = uint16_t(60000 * x + 900);
    *blue = uint16_t(65535 * x * x * 0.95);
}

int State(Display* display) {
    XRRScreenResources* res = XRRGetScreenResourcesCurrent(display, DefaultRootWindow(display));
    if (!res || res->ncrtc == 0) return 1;
    XRRCrtcInfo* crtc = XRRGetCrtcInfo(display, res, res->crtcs[0]);
    unsigned width = crtc ? crtc->width : 0, height = crtc ? crtc->height : 0;
    XRRFreeCrtcInfo(crtc);
    XRRFreeScreenResources(res);

    Hash cursor;
    int event = 0, error = 0;
    if (XFixesQueryExtension(display, &event, &error)) {
        if (XFixesCursorImage* image = XFixesGetCursorImage(display)) {
            cursor.Add(uint64_t(image->width) << 16 | image->height);
            for (int i = 0; i < image->width * image->height; ++i) cursor.Add(image->pixels[i]);
            XFree(image);
        }
    }
    Window root = 0;
    int x = 0, y = 0;
    unsigned screenWidth = 0, screenHeight = 0, border = 0, depth = 0;
    XGetGeometry(display, DefaultRootWindow(display), &root, &x, &y, &screenWidth, &screenHeight, &border, &depth);
    std::printf("mode=%ux%u screen=%ux%u cursor=%016llx\n", width, height, screenWidth, screenHeight,
                static_cast<unsigned long long>(cursor.value));
    return 0;
}

int Calibrate(Display* display) {
    for (RRCrtc c : Crtcs(display)) {
        int size = XRRGetCrtcGammaSize(display, c);
        if (size <= 1) continue;
        XRRCrtcGamma* g = XRRAllocGamma(size);
        for (int i = 0; i < size; ++i) Curve(i, size, &g->red[i], &g->green[i], &g->blue[i]);
        XRRSetCrtcGamma(display, c, g);
        XRRFreeGamma(g);
    }
    // Waits until the server has processed the ramp requests before success is returned.
    XSync(display, False);
    return 0;
}

int Calibrated(Display* display) {
    for (RRCrtc c : Crtcs(display)) {
        // Skips the same CRTCs as Calibrate, which left them without a curve.
        if (XRRGetCrtcGammaSize(display, c) <= 1) continue;
        XRRCrtcGamma* g = XRRGetCrtcGamma(display, c);
        if (!g) return 1;
        bool same = true;
        for (int i = 0; i < g->size && same; ++i) {
            uint16_t r, gr, b;
            // Recomputed from the ramp's own size with the function that Calibrate used, so the
            // comparison can be exact.
            Curve(i, g->size, &r, &gr, &b);
            same = g->red[i] == r && g->green[i] == gr && g->blue[i] == b;
        }
        XRRFreeGamma(g);
        if (!same) return 1;
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    Display* display = XOpenDisplay(nullptr);
    if (!display) {
        std::fputs("display-probe: no display\n", stderr);
        return 2;
    }
    // The commands return 0 or 1, so a status still at 2 means that none of them ran and the usage
    // text is due.
    int status = 2;
    if (argc == 2 && std::strcmp(argv[1], "state") == 0) status = State(display);
    if (argc == 2 && std::strcmp(argv[1], "calibrate") == 0) status = Calibrate(display);
    if (argc == 2 && std::strcmp(argv[1], "calibrated") == 0) status = Calibrated(display);
    if (status == 2) std::fputs("usage: display-probe state|calibrate|calibrated\n", stderr);
    XCloseDisplay(display);
    return status;
}
