// A child process that holds the display as it was before the saver changed it (each CRTC's
// mode, place, rotation, outputs and gamma ramp) and puts back whatever the saver did not
// put back itself when the saver's end of the pipe closes: after a crash or SIGKILL.
#include "platform/platform.h"

#include <X11/Xlib.h>
#include <X11/extensions/Xrandr.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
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

int gGuardPipe = -1;  // the saver's end of the socket to the guard

std::vector<CrtcState> Snapshot(Display* display) {
    std::vector<CrtcState> states;
    int event = 0, error = 0;
    if (!XRRQueryExtension(display, &event, &error)) return states;
    XRRScreenResources* res = XRRGetScreenResourcesCurrent(display, DefaultRootWindow(display));
    if (!res) return states;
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
        states.push_back(std::move(state));
    }
    XRRFreeScreenResources(res);
    return states;
}

void RestoreModes(Display* display, const std::vector<CrtcState>& states) {
    XRRScreenResources* res = XRRGetScreenResourcesCurrent(display, DefaultRootWindow(display));
    if (!res) return;
    for (const CrtcState& state : states) {
        XRRCrtcInfo* info = XRRGetCrtcInfo(display, res, state.crtc);
        if (!info) continue;
        const bool changed = info->mode != state.mode || info->x != state.x || info->y != state.y ||
                             info->rotation != state.rotation;
        XRRFreeCrtcInfo(info);
        if (changed) {
            XRRSetCrtcConfig(display, res, state.crtc, CurrentTime, state.x, state.y, state.mode, state.rotation,
                             const_cast<RROutput*>(state.outputs.data()), int(state.outputs.size()));
        }
    }
    XRRFreeScreenResources(res);
}

void RestoreRamps(Display* display, const std::vector<CrtcState>& states) {
    for (const CrtcState& state : states) {
        const int size = int(state.red.size());
        if (size <= 0 || XRRGetCrtcGammaSize(display, state.crtc) != size) continue;
        XRRCrtcGamma* gamma = XRRAllocGamma(size);
        if (!gamma) continue;
        std::copy(state.red.begin(), state.red.end(), gamma->red);
        std::copy(state.green.begin(), state.green.end(), gamma->green);
        std::copy(state.blue.begin(), state.blue.end(), gamma->blue);
        XRRSetCrtcGamma(display, state.crtc, gamma);
        XRRFreeGamma(gamma);
    }
}

[[noreturn]] void RunGuard(int pipeFd, const std::vector<CrtcState>& states) {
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
        if (Display* display = XOpenDisplay(nullptr)) {
            if (!modeDone) RestoreModes(display, states);
            if (!gammaDone) RestoreRamps(display, states);
            XSync(display, False);
            XCloseDisplay(display);
        }
    }
    _exit(0);
}

}  // namespace

void StartDisplayGuard() {
    if (gGuardPipe >= 0) return;
    Display* display = XOpenDisplay(nullptr);
    if (!display) return;
    const std::vector<CrtcState> states = Snapshot(display);
    XCloseDisplay(display);
    if (states.empty()) return;
    // A socket rather than a pipe: a word sent after the guard has gone must not raise
    // SIGPIPE in the saver.
    int fds[2];
    if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, fds) != 0) return;
    pid_t pid = fork();
    if (pid == 0) {
        close(fds[1]);
        RunGuard(fds[0], states);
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
