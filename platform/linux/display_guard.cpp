// A child process that holds the display as it was before the saver changed it (the screen
// size and each CRTC's mode, place, rotation, outputs and gamma ramp) and puts back whatever the saver did not
// put back itself when the saver's end of the pipe closes: after a crash or SIGKILL.
#include "platform/platform.h"

#include <X11/Xlib.h>
#include <X11/extensions/Xrandr.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <string>
#include <vector>

namespace {

struct CrtcState {
    RRCrtc crtc = 0;
    RRMode mode = 0;
    int x = 0, y = 0;
    Rotation rotation = RR_Rotate_0;
    std::vector<RROutput> outputs;
    std::vector<unsigned short> red, green, blue;  // empty when the ramp could not be read
};

// The screen as the guard found it: its size, which the CRTCs must fit, and each CRTC.
struct DisplaySnapshot {
    int width = 0, height = 0;
    int widthMm = 0, heightMm = 0;
    std::vector<CrtcState> crtcs;
};

int gGuardPipe = -1;  // the saver's end of the socket to the guard

// The guard's requests fail one by one (a mode the screen cannot hold yet, a CRTC that has
// gone): Xlib's default handler would end the guard at the first and leave the rest undone.
int gGuardErrors = 0;
int CountGuardError(Display*, XErrorEvent*) {
    ++gGuardErrors;
    return 0;
}

// Sends the requests so far and says whether the server refused any of them.
bool Refused(Display* display) {
    XSync(display, False);
    const bool refused = gGuardErrors != 0;
    gGuardErrors = 0;
    return refused;
}

void Report(const std::string& text) {
    std::fprintf(stderr, "Tindervale: display guard: %s\n", text.c_str());
    os::LogLine("Display guard: " + text);
}

std::string Hex(unsigned long value) {
    char text[32];
    std::snprintf(text, sizeof text, "0x%lx", value);
    return text;
}

// The root window's size is the screen's size as the server has it now.
void ScreenSize(Display* display, int* width, int* height) {
    Window root = 0;
    int x = 0, y = 0;
    unsigned w = 0, h = 0, border = 0, depth = 0;
    if (XGetGeometry(display, DefaultRootWindow(display), &root, &x, &y, &w, &h, &border, &depth)) {
        *width = int(w);
        *height = int(h);
    }
}

DisplaySnapshot Snapshot(Display* display) {
    DisplaySnapshot snapshot;
    int event = 0, error = 0;
    if (!XRRQueryExtension(display, &event, &error)) return snapshot;
    ScreenSize(display, &snapshot.width, &snapshot.height);
    snapshot.widthMm = DisplayWidthMM(display, DefaultScreen(display));
    snapshot.heightMm = DisplayHeightMM(display, DefaultScreen(display));
    XRRScreenResources* res = XRRGetScreenResourcesCurrent(display, DefaultRootWindow(display));
    if (!res) return snapshot;
    for (int i = 0; i < res->ncrtc; ++i) {
        CrtcState state;
        state.crtc = res->crtcs[i];
        XRRCrtcInfo* info = XRRGetCrtcInfo(display, res, state.crtc);
        if (!info) continue;
        state.mode = info->mode;
        state.x = info->x;
        state.y = info->y;
        state.rotation = info->rotation;
        state.outputs.assign(info->outputs, info->outputs + info->noutput);
        XRRFreeCrtcInfo(info);
        if (XRRGetCrtcGammaSize(display, state.crtc) > 0) {
            if (XRRCrtcGamma* gamma = XRRGetCrtcGamma(display, state.crtc)) {
                state.red.assign(gamma->red, gamma->red + gamma->size);
                state.green.assign(gamma->green, gamma->green + gamma->size);
                state.blue.assign(gamma->blue, gamma->blue + gamma->size);
                XRRFreeGamma(gamma);
            }
        }
        snapshot.crtcs.push_back(std::move(state));
    }
    XRRFreeScreenResources(res);
    return snapshot;
}

// Physical size in proportion to the pixels, for a screen size the guard passes through.
int ScaledMm(int mm, int pixels, int originalPixels) {
    return originalPixels > 0 ? int(int64_t(mm) * pixels / originalPixels) : mm;
}

void SetScreenSize(Display* display, const DisplaySnapshot& snapshot, int width, int height) {
    XRRSetScreenSize(display, DefaultRootWindow(display), width, height,
                     ScaledMm(snapshot.widthMm, width, snapshot.width),
                     ScaledMm(snapshot.heightMm, height, snapshot.height));
    if (Refused(display)) Report("the screen size " + std::to_string(width) + "x" + std::to_string(height) + " was refused");
}

// Every CRTC must fit the screen at each step: the screen grows first where the original
// modes need more room than it has, then the CRTCs take their modes back, then the screen
// shrinks to its own size.
void RestoreModes(Display* display, const DisplaySnapshot& snapshot) {
    int width = snapshot.width, height = snapshot.height;
    ScreenSize(display, &width, &height);
    const int grownWidth = std::max(width, snapshot.width), grownHeight = std::max(height, snapshot.height);
    if (grownWidth != width || grownHeight != height) SetScreenSize(display, snapshot, grownWidth, grownHeight);

    XRRScreenResources* res = XRRGetScreenResourcesCurrent(display, DefaultRootWindow(display));
    if (!res) {
        Report("the screen's resources could not be read; modes not restored");
        return;
    }
    for (const CrtcState& state : snapshot.crtcs) {
        XRRCrtcInfo* info = XRRGetCrtcInfo(display, res, state.crtc);
        if (!info) continue;
        const bool changed = info->mode != state.mode || info->x != state.x || info->y != state.y ||
                             info->rotation != state.rotation ||
                             info->noutput != int(state.outputs.size()) ||
                             !std::equal(state.outputs.begin(), state.outputs.end(), info->outputs);
        XRRFreeCrtcInfo(info);
        if (!changed) continue;
        const Status status = XRRSetCrtcConfig(display, res, state.crtc, CurrentTime, state.x, state.y, state.mode,
                                               state.rotation, const_cast<RROutput*>(state.outputs.data()),
                                               int(state.outputs.size()));
        if (Refused(display) || status != RRSetConfigSuccess) {
            Report("the mode of CRTC " + Hex(state.crtc) + " could not be restored");
        }
    }
    XRRFreeScreenResources(res);

    if (snapshot.width != grownWidth || snapshot.height != grownHeight) {
        SetScreenSize(display, snapshot, snapshot.width, snapshot.height);
    }
}

void RestoreRamps(Display* display, const DisplaySnapshot& snapshot) {
    for (const CrtcState& state : snapshot.crtcs) {
        const int size = int(state.red.size());
        if (size <= 0) continue;
        XRRCrtcGamma* gamma = XRRGetCrtcGammaSize(display, state.crtc) == size ? XRRAllocGamma(size) : nullptr;
        if (!gamma) {
            Report("the gamma ramp of CRTC " + Hex(state.crtc) + " could not be restored");
            continue;
        }
        std::copy(state.red.begin(), state.red.end(), gamma->red);
        std::copy(state.green.begin(), state.green.end(), gamma->green);
        std::copy(state.blue.begin(), state.blue.end(), gamma->blue);
        XRRSetCrtcGamma(display, state.crtc, gamma);
        XRRFreeGamma(gamma);
        if (Refused(display)) Report("the gamma ramp of CRTC " + Hex(state.crtc) + " was refused");
    }
}

[[noreturn]] void RunGuard(int pipeFd, const DisplaySnapshot& snapshot) {
    prctl(PR_SET_NAME, "tindervale-gam");  // not counted as a second copy of the saver
    prctl(PR_SET_PDEATHSIG, 0);
    signal(SIGINT, SIG_IGN);
    signal(SIGTERM, SIG_IGN);
    signal(SIGHUP, SIG_IGN);
    bool modeDone = false, gammaDone = false;
    for (;;) {
        char byte = 0;
        ssize_t n = read(pipeFd, &byte, 1);
        if (n == 1 && byte == kGuardModeRestored) modeDone = true;
        if (n == 1 && byte == kGuardGammaRestored) gammaDone = true;
        if (modeDone && gammaDone) _exit(0);
        if (n == 0 || (n < 0 && errno != EINTR)) break;
    }
    if (!(modeDone && gammaDone)) {
        XSetErrorHandler(CountGuardError);
        if (Display* display = XOpenDisplay(nullptr)) {
            if (!modeDone) RestoreModes(display, snapshot);
            if (!gammaDone) RestoreRamps(display, snapshot);
            XSync(display, False);
            XCloseDisplay(display);
        } else {
            Report("the display could not be opened; nothing restored");
        }
    }
    _exit(0);
}

}  // namespace

void StartDisplayGuard() {
    if (gGuardPipe >= 0) return;
    Display* display = XOpenDisplay(nullptr);
    if (!display) return;
    const DisplaySnapshot snapshot = Snapshot(display);
    XCloseDisplay(display);
    if (snapshot.crtcs.empty()) return;
    // A socket rather than a pipe: a word sent after the guard has gone must not raise
    // SIGPIPE in the saver.
    int fds[2];
    if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, fds) != 0) return;
    pid_t pid = fork();
    if (pid == 0) {
        close(fds[1]);
        RunGuard(fds[0], snapshot);
    }
    close(fds[0]);
    if (pid < 0) {
        close(fds[1]);
        return;
    }
    gGuardPipe = fds[1];
}

void DisplayGuardDone(char part) {
    if (gGuardPipe < 0) return;
    (void)!send(gGuardPipe, &part, 1, MSG_NOSIGNAL);
}

void StopDisplayGuard() {
    if (gGuardPipe < 0) return;
    DisplayGuardDone(kGuardModeRestored);
    DisplayGuardDone(kGuardGammaRestored);
    close(gGuardPipe);
    gGuardPipe = -1;
}
