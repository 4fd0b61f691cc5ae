// Drawing into an X window that another program owns (a screensaver daemon's window, the
// root window) or, for trials, a plain window of our own. SDL cannot follow a window it did
// not create, so this path uses Xlib and GLX on the window's own visual, on a connection of
// its own. The window is never mapped, moved, grabbed or restyled here: the host decides.
//
// The GL context is never bound to the host's window. The host can destroy it between any
// two requests, and a driver that asks the server about a drawable that has gone (its size,
// at the first draw after every swap or viewport change) may size or free its buffers from
// an answer that never came. So the context stays on an unmapped window of our own, frames
// are drawn into a framebuffer object, and each finished frame is copied into the host's
// window with XPutImage: a core request whose error, once the window has gone, is harmless.
#include <GL/glew.h>
#include <GL/glx.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "platform/platform.h"

namespace {

struct HostWindow {
    Display* display = nullptr;
    Window window = 0;
    bool own = false;  // made by CreateOwnHostWindow, destroyed by CloseHostWindow
    GLXFBConfig config = nullptr;
    Visual* visual = nullptr;  // the window's, which the copied frames are written for
    int depth = 0;
    GLXContext context = nullptr;
    // An unmapped window of our own on the same visual, the only drawable the context is
    // ever bound to.
    Window spare = 0;
    Colormap spareColormap = 0;
    // The frame drawn off screen (colour, depth and stencil at the window's size), and what
    // copies it into the window.
    GLuint frame = 0, colourBuffer = 0, depthBuffer = 0;
    GC gc = nullptr;
    std::vector<uint32_t> readBack, rows;  // bottom row first as GL reads; top row first
    Atom deleteWindow = 0;
    double gammaExponent = 1.0;
    bool gone = false;  // the host destroyed the window
};
HostWindow gHost;

// A host window can vanish between two requests; its errors must not end the process
// (Xlib's default handler exits), the next DestroyNotify ends the run instead. Counted so
// that taking the window over can tell a window that is not there.
int gXErrors = 0;
int CountXError(Display*, XErrorEvent*) {
    ++gXErrors;
    return 0;
}

int ConfigAttrib(Display* display, GLXFBConfig config, int attribute) {
    int value = 0;
    glXGetFBConfigAttrib(display, config, attribute, &value);
    return value;
}

// The best RGBA window config on the visual (any visual for visualId 0): double buffering
// first, then depth, then stencil bits; multisampled configs only when nothing else fits.
GLXFBConfig BestConfig(Display* display, int screen, VisualID visualId) {
    int count = 0;
    GLXFBConfig* configs = glXGetFBConfigs(display, screen, &count);
    GLXFBConfig best = nullptr;
    long bestScore = -1;
    for (int i = 0; i < count; ++i) {
        GLXFBConfig c = configs[i];
        if (!(ConfigAttrib(display, c, GLX_DRAWABLE_TYPE) & GLX_WINDOW_BIT)) continue;
        if (!(ConfigAttrib(display, c, GLX_RENDER_TYPE) & GLX_RGBA_BIT)) continue;
        int visual = ConfigAttrib(display, c, GLX_VISUAL_ID);
        if (visual == 0 || (visualId != 0 && VisualID(visual) != visualId)) continue;
        if (visualId == 0 && ConfigAttrib(display, c, GLX_RED_SIZE) < 8) continue;
        long score = (ConfigAttrib(display, c, GLX_DOUBLEBUFFER) ? 1L << 24 : 0) +
                     (ConfigAttrib(display, c, GLX_SAMPLES) == 0 ? 1L << 20 : 0) +
                     (ConfigAttrib(display, c, GLX_DEPTH_SIZE) << 8) +
                     ConfigAttrib(display, c, GLX_STENCIL_SIZE);
        if (score > bestScore) {
            bestScore = score;
            best = c;
        }
    }
    if (configs) XFree(configs);
    return best;
}

// A desktop that draws its own background window (__SWM_VROOT) is the root we draw on.
Window VirtualRoot(Display* display, int screen) {
    Window root = RootWindow(display, screen);
    Atom vroot = XInternAtom(display, "__SWM_VROOT", False);
    Window parent = 0, *children = nullptr;
    unsigned count = 0;
    Window found = root;
    if (XQueryTree(display, root, &root, &parent, &children, &count)) {
        for (unsigned i = 0; i < count && found == root; ++i) {
            Atom type = 0;
            int format = 0;
            unsigned long items = 0, after = 0;
            unsigned char* data = nullptr;
            if (XGetWindowProperty(display, children[i], vroot, 0, 1, False, XA_WINDOW, &type,
                                   &format, &items, &after, &data) == Success &&
                type == XA_WINDOW && format == 32 && items == 1 && data) {
                found = *reinterpret_cast<Window*>(data);
            }
            if (data) XFree(data);
        }
        if (children) XFree(children);
    }
    return found;
}

void Fail(const char* text, unsigned long window) {
    char id[32];
    std::snprintf(id, sizeof id, "0x%lx", window);
    os::ReportFailure(std::string(text) + " (window " + id + ")");
    if (gHost.display) XCloseDisplay(gHost.display);
    gHost = HostWindow{};
}

void TakeSize(Renderer& renderer, int width, int height) {
    renderer.width = renderer.clientWidth = width;
    renderer.height = renderer.clientHeight = height;
}

// The snapshot follows the height as it does for a video mode; the texture is re-specified
// only when its edge changes.
void ResizeSnapshot(Renderer& renderer) {
    const int32_t s = SnapshotSizeFor(renderer.height);
    if (!renderer.snapshotTexture || s == renderer.snapshotSize) return;
    renderer.snapshotSize = s;
    glBindTexture(GL_TEXTURE_2D, renderer.snapshotTexture);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGB, s, s, 0, GL_RGB, GL_UNSIGNED_BYTE, nullptr);
}

// Puts the finished frame through the power curve inside the window: glCopyPixels with
// the colour maps on. Leaves all GL state as it found it.
void ApplyWindowGamma(const Renderer& renderer) {
    const GammaRamp ramp = BuildGammaRamp(gHost.gammaExponent);
    glPushAttrib(GL_ALL_ATTRIB_BITS);
    glMatrixMode(GL_PROJECTION);
    glPushMatrix();
    glLoadIdentity();
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    glLoadIdentity();
    for (GLenum cap : {GL_TEXTURE_2D, GL_DEPTH_TEST, GL_BLEND, GL_ALPHA_TEST, GL_FOG,
                       GL_STENCIL_TEST, GL_SCISSOR_TEST, GL_LIGHTING}) {
        glDisable(cap);
    }
    glViewport(0, 0, renderer.width, renderer.height);
    glPixelMapusv(GL_PIXEL_MAP_R_TO_R, 256, ramp.red);
    glPixelMapusv(GL_PIXEL_MAP_G_TO_G, 256, ramp.green);
    glPixelMapusv(GL_PIXEL_MAP_B_TO_B, 256, ramp.blue);
    GLushort identity[256];  // the default alpha map would make every pixel transparent
    for (int i = 0; i < 256; ++i) identity[i] = GLushort(i * 257);
    glPixelMapusv(GL_PIXEL_MAP_A_TO_A, 256, identity);
    glPixelTransferi(GL_MAP_COLOR, GL_TRUE);
    glReadBuffer(GL_COLOR_ATTACHMENT0);
    glRasterPos2f(-1, -1);
    glCopyPixels(0, 0, renderer.width, renderer.height, GL_COLOR);
    glPixelTransferi(GL_MAP_COLOR, GL_FALSE);
    glPopMatrix();
    glMatrixMode(GL_PROJECTION);
    glPopMatrix();
    glMatrixMode(GL_MODELVIEW);
    glPopAttrib();
}

// A fresh host record on a connection of its own; says why on stderr when there is none.
bool OpenHostDisplay() {
    XSetErrorHandler(CountXError);
    gHost = HostWindow{};
    gHost.display = XOpenDisplay(nullptr);
    if (!gHost.display) os::ReportFailure("no X display to draw on");
    return gHost.display != nullptr;
}

}  // namespace

bool OpenHostWindow(Renderer& renderer, unsigned long window) {
    if (!OpenHostDisplay()) return false;
    if (window == 0) window = VirtualRoot(gHost.display, DefaultScreen(gHost.display));
    // The window's destruction is watched before anything else is asked of it: a window
    // that goes after this request sends its DestroyNotify, one that went before fails the
    // attribute read below.
    gXErrors = 0;
    XSelectInput(gHost.display, window, StructureNotifyMask);
    XWindowAttributes attributes{};
    if (!XGetWindowAttributes(gHost.display, window, &attributes) || gXErrors != 0) {
        Fail("there is no such window", window);
        return false;
    }
    gHost.window = window;
    gHost.config = BestConfig(gHost.display, XScreenNumberOfScreen(attributes.screen),
                              XVisualIDFromVisual(attributes.visual));
    if (!gHost.config) {
        Fail("the window's visual has no OpenGL support", window);
        return false;
    }
    gHost.visual = attributes.visual;
    gHost.depth = attributes.depth;
    renderer.hostWindow = window;
    renderer.bitsPerPixel = attributes.depth >= 24 ? 32 : 16;
    TakeSize(renderer, attributes.width, attributes.height);
    return true;
}

bool CreateOwnHostWindow(Renderer& renderer, const WindowPlace& place, const char* title) {
    const int32_t width = place.width, height = place.height;
    if (!OpenHostDisplay()) return false;
    Display* display = gHost.display;
    const int screen = DefaultScreen(display);
    gHost.config = BestConfig(display, screen, 0);
    XVisualInfo* visual = gHost.config ? glXGetVisualFromFBConfig(display, gHost.config) : nullptr;
    if (!visual) {
        Fail("the display has no OpenGL visual", 0);
        return false;
    }
    XSetWindowAttributes set{};
    set.colormap = XCreateColormap(display, RootWindow(display, screen), visual->visual, AllocNone);
    set.background_pixel = BlackPixel(display, screen);
    set.border_pixel = 0;
    set.event_mask = StructureNotifyMask;
    int x = place.x, y = place.y;
    if (place.fromRight) x = DisplayWidth(display, screen) - width + x;
    if (place.fromBottom) y = DisplayHeight(display, screen) - height + y;
    gHost.window = XCreateWindow(display, RootWindow(display, screen), x, y, unsigned(width),
                                 unsigned(height), 0, visual->depth, InputOutput, visual->visual,
                                 CWColormap | CWBackPixel | CWBorderPixel | CWEventMask, &set);
    renderer.bitsPerPixel = visual->depth >= 24 ? 32 : 16;
    gHost.visual = visual->visual;
    gHost.depth = visual->depth;
    XFree(visual);
    gHost.own = true;
    XStoreName(display, gHost.window, title);
    // The owner's process and machine, by which window managers and tools find a window's
    // program (to end one that stops answering, for instance).
    XSetWMProperties(display, gHost.window, nullptr, nullptr, nullptr, 0, nullptr, nullptr, nullptr);
    const unsigned long pid = static_cast<unsigned long>(getpid());
    XChangeProperty(display, gHost.window, XInternAtom(display, "_NET_WM_PID", False), XA_CARDINAL, 32,
                    PropModeReplace, reinterpret_cast<const unsigned char*>(&pid), 1);
    // Asked for by the user (-geometry), so window managers keep the place as given.
    XSizeHints* hints = XAllocSizeHints();
    if (hints) {
        hints->flags = USSize | (place.placed ? USPosition : 0);
        hints->x = x;
        hints->y = y;
        hints->width = width;
        hints->height = height;
        XSetWMNormalHints(display, gHost.window, hints);
        XFree(hints);
    }
    gHost.deleteWindow = XInternAtom(display, "WM_DELETE_WINDOW", False);
    XSetWMProtocols(display, gHost.window, &gHost.deleteWindow, 1);
    XMapWindow(display, gHost.window);
    XSync(display, False);
    renderer.hostWindow = gHost.window;
    TakeSize(renderer, width, height);
    return true;
}

namespace {

// The spare drawable, made while nothing has gone wrong yet.
void CreateSpareWindow() {
    XVisualInfo* visual = glXGetVisualFromFBConfig(gHost.display, gHost.config);
    if (!visual) return;
    const Window root = RootWindow(gHost.display, visual->screen);
    XSetWindowAttributes set{};
    gHost.spareColormap = XCreateColormap(gHost.display, root, visual->visual, AllocNone);
    set.colormap = gHost.spareColormap;
    set.border_pixel = 0;
    gHost.spare = XCreateWindow(gHost.display, root, 0, 0, 1, 1, 0, visual->depth, InputOutput, visual->visual,
                                CWColormap | CWBorderPixel, &set);
    XFree(visual);
}

// The host's window is gone: nothing is drawn or copied any more.
void LoseWindow() {
    if (gHost.gone) return;
    gHost.gone = true;
    os::gRunMode = os::RunMode::Quit;
}

// The off-screen frame takes the window's size; the context is current.
void SizeOffscreenFrame(int width, int height) {
    width = width > 0 ? width : 1;
    height = height > 0 ? height : 1;
    glBindRenderbuffer(GL_RENDERBUFFER, gHost.colourBuffer);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, width, height);
    glBindRenderbuffer(GL_RENDERBUFFER, gHost.depthBuffer);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8, width, height);
    glBindRenderbuffer(GL_RENDERBUFFER, 0);
}

// The framebuffer object every frame is drawn into, bound for drawing and reading.
bool CreateOffscreenFrame(const Renderer& renderer) {
    glewExperimental = GL_TRUE;
    if (glewInit() != GLEW_OK || !glGenFramebuffers || !glGenRenderbuffers) return false;
    glGenFramebuffers(1, &gHost.frame);
    glGenRenderbuffers(1, &gHost.colourBuffer);
    glGenRenderbuffers(1, &gHost.depthBuffer);
    SizeOffscreenFrame(renderer.width, renderer.height);
    glBindFramebuffer(GL_FRAMEBUFFER, gHost.frame);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, gHost.colourBuffer);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, gHost.depthBuffer);
    return glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
}

// The finished frame into the window: read back, turned top row first, put as one image in
// the window's own format (32-bit pixels of a 24- or 32-bit true-colour visual).
void CopyFrameToWindow(int width, int height) {
    if (width <= 0 || height <= 0) return;
    const size_t w = size_t(width), h = size_t(height);
    gHost.readBack.resize(w * h);
    gHost.rows.resize(w * h);
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    glReadBuffer(GL_COLOR_ATTACHMENT0);
    glReadPixels(0, 0, width, height, GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV, gHost.readBack.data());
    for (size_t y = 0; y < h; ++y) {
        std::memcpy(&gHost.rows[y * w], &gHost.readBack[(h - 1 - y) * w], w * sizeof(uint32_t));
    }
    XImage* image = XCreateImage(gHost.display, gHost.visual, unsigned(gHost.depth), ZPixmap, 0,
                                 reinterpret_cast<char*>(gHost.rows.data()), unsigned(width), unsigned(height), 32,
                                 width * 4);
    if (!image) return;
    if (image->bits_per_pixel == 32) {
        // The pixels are in this machine's byte order; Xlib swaps them for a server of the other.
        const uint16_t probe = 1;
        image->byte_order = *reinterpret_cast<const uint8_t*>(&probe) ? LSBFirst : MSBFirst;
        XPutImage(gHost.display, gHost.window, gHost.gc, image, 0, 0, 0, 0, unsigned(width), unsigned(height));
    }
    image->data = nullptr;  // ours, not Xlib's to free
    XDestroyImage(image);
    // The frame is on screen when the swap returns, and the window's events are read.
    XSync(gHost.display, False);
}

}  // namespace

bool CreateHostGlContext(Renderer& renderer) {
    if (!gHost.display || !gHost.config) return false;
    CreateSpareWindow();
    // A context of the old kind: everything of fixed-function OpenGL is there.
    gHost.context = glXCreateNewContext(gHost.display, gHost.config, GLX_RGBA_TYPE, nullptr, True);
    if (!gHost.context || !gHost.spare || !glXMakeCurrent(gHost.display, gHost.spare, gHost.context)) {
        return false;  // GL start-up finds no context and says so
    }
    if (!CreateOffscreenFrame(renderer)) {
        // Unbound, so that GL start-up finds no context that could draw and says so.
        glXMakeCurrent(gHost.display, None, nullptr);
        os::ReportFailure("the OpenGL driver cannot draw into a framebuffer object");
        return false;
    }
    gHost.gc = XCreateGC(gHost.display, gHost.spare, 0, nullptr);
    PumpHostWindowEvents();
    return true;
}

bool HostWindowGone(Renderer& renderer) {
    if (!renderer.hostWindow) return false;
    PumpHostWindow(renderer);
    return gHost.gone;
}

namespace {

// Reads the window's events; a ConfigureNotify sets the new size into width and height.
void ReadHostEvents(int* width, int* height) {
    if (!gHost.display) return;
    while (XPending(gHost.display)) {
        XEvent event;
        XNextEvent(gHost.display, &event);
        if (event.type == ConfigureNotify && event.xconfigure.window == gHost.window) {
            *width = event.xconfigure.width;
            *height = event.xconfigure.height;
        } else if (event.type == DestroyNotify && event.xdestroywindow.window == gHost.window) {
            LoseWindow();
        } else if (event.type == ClientMessage && gHost.own &&
                   Atom(event.xclient.data.l[0]) == gHost.deleteWindow) {
            os::gRunMode = os::RunMode::Quit;
        }
    }
}

}  // namespace

void PumpHostWindowEvents() {
    int width = -1, height = -1;
    ReadHostEvents(&width, &height);
}

void PumpHostWindow(Renderer& renderer) {
    if (!gHost.display) return;
    int width = renderer.width, height = renderer.height;
    ReadHostEvents(&width, &height);
    if (gHost.gone || (width == renderer.width && height == renderer.height)) return;
    TakeSize(renderer, width, height);
    if (gHost.frame) SizeOffscreenFrame(width, height);
    SetViewportAndProjection(width, height);
    ResizeSnapshot(renderer);
}

void SetWindowGammaExponent(double exponent) { gHost.gammaExponent = exponent; }

void SwapHostWindow(Renderer& renderer) {
    // Nothing more is copied once the window's destruction has been read; a copy that the
    // server refuses because the window went meanwhile only counts an error.
    PumpHostWindow(renderer);
    if (!gHost.frame || gHost.gone) return;
    if (gHost.gammaExponent != 1.0) ApplyWindowGamma(renderer);
    CopyFrameToWindow(renderer.width, renderer.height);
}

// The off-screen frame goes while the context is still current, the driver lets go of the
// spare window, then the context goes, and only then the windows.
void CloseHostWindow(Renderer& renderer) {
    if (gHost.display) {
        if (gHost.frame) {
            glBindFramebuffer(GL_FRAMEBUFFER, 0);
            glDeleteFramebuffers(1, &gHost.frame);
            glDeleteRenderbuffers(1, &gHost.colourBuffer);
            glDeleteRenderbuffers(1, &gHost.depthBuffer);
        }
        if (gHost.context) {
            glXMakeCurrent(gHost.display, None, nullptr);
            glXDestroyContext(gHost.display, gHost.context);
        }
        if (gHost.gc) XFreeGC(gHost.display, gHost.gc);
        if (gHost.spare) XDestroyWindow(gHost.display, gHost.spare);
        if (gHost.spareColormap) XFreeColormap(gHost.display, gHost.spareColormap);
        if (gHost.own && !gHost.gone) XDestroyWindow(gHost.display, gHost.window);
        XSync(gHost.display, False);
        XCloseDisplay(gHost.display);
    }
    gHost = HostWindow{};
    renderer.hostWindow = 0;
}
