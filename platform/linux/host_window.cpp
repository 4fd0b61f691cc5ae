// Drawing into an X window that another program owns (a screensaver daemon's window, the
// root window) or, for trials, a plain window of our own. SDL cannot follow a window it did
// not create, so this path uses Xlib and GLX on the window's own visual, on a connection of
// its own. The window is never mapped, moved, grabbed or restyled here: the host decides.
//
// On a software rasterizer the GL context is never bound to the host's window. The host can
// destroy it between any two requests, and that driver asks the server about its drawable (its
// size, at the first draw after every swap) and sizes or frees its buffers from the answer,
// which never comes for a window that has gone. So the context draws into a pixmap of our own
// at the window's size, and each finished frame is copied into the window by the server
// (XCopyArea): a core request whose error, once the window has gone, is harmless, and a copy
// that never passes through this process and costs that driver nothing measurable. Other
// drivers draw into the window itself, as they expect; the pixmap is where the context goes
// when the window does.
#include <GL/glew.h>
#include <GL/glx.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <unistd.h>

#include <cstdio>
#include <string>

#include "platform/platform.h"

namespace {

struct HostWindow {
    Display* display = nullptr;
    Window window = 0;
    bool own = false;  // made by CreateOwnHostWindow, destroyed by CloseHostWindow
    GLXFBConfig config = nullptr;
    bool doubleBuffered = false;
    int depth = 0;  // the window's, which the frame's pixmap has for the copy
    Window root = 0;  // of the window's screen, where the pixmap is made
    GLXContext context = nullptr;
    // A pixmap at the window's size, remade when the window's size changes: where a software
    // rasterizer draws every frame (copies), and where another driver's context goes when
    // the window has gone. None where the config cannot draw into pixmaps.
    Pixmap frame = 0;
    GLXPixmap glxFrame = 0;
    int frameWidth = 0, frameHeight = 0;
    GC copyGc = nullptr;  // no exposure events: the pixmap is always whole
    bool copies = false;  // frames are drawn into the pixmap and copied into the window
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
    glReadBuffer(gHost.doubleBuffered ? GL_BACK : GL_FRONT);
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
    gHost.doubleBuffered = ConfigAttrib(gHost.display, gHost.config, GLX_DOUBLEBUFFER) != 0;
    gHost.depth = attributes.depth;
    gHost.root = attributes.root;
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
    gHost.depth = visual->depth;
    gHost.root = RootWindow(display, screen);
    XFree(visual);
    gHost.own = true;
    gHost.doubleBuffered = ConfigAttrib(display, gHost.config, GLX_DOUBLEBUFFER) != 0;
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

// The frame's pixmap at the given size, bound to the context; the old one is let go only
// once the context is on the new one. False when the driver refuses the pixmap.
bool SizeFrame(int width, int height) {
    width = width > 0 ? width : 1;
    height = height > 0 ? height : 1;
    const Pixmap pixmap = XCreatePixmap(gHost.display, gHost.root, unsigned(width), unsigned(height),
                                        unsigned(gHost.depth));
    const GLXPixmap glxPixmap = glXCreatePixmap(gHost.display, gHost.config, pixmap, nullptr);
    if (!glxPixmap || !glXMakeContextCurrent(gHost.display, glxPixmap, glxPixmap, gHost.context)) {
        if (glxPixmap) glXDestroyPixmap(gHost.display, glxPixmap);
        XFreePixmap(gHost.display, pixmap);
        return false;
    }
    if (gHost.glxFrame) glXDestroyPixmap(gHost.display, gHost.glxFrame);
    if (gHost.frame) XFreePixmap(gHost.display, gHost.frame);
    gHost.frame = pixmap;
    gHost.glxFrame = glxPixmap;
    gHost.frameWidth = width;
    gHost.frameHeight = height;
    return true;
}

// The host's window is gone: nothing is drawn or copied any more.
void LoseWindow() {
    if (gHost.gone) return;
    gHost.gone = true;
    os::gRunMode = os::RunMode::Quit;
    if (gHost.copies || !gHost.context) return;
    // What is still drawn and released meets our pixmap, or no drawable at all.
    if (gHost.glxFrame) {
        glXMakeContextCurrent(gHost.display, gHost.glxFrame, gHost.glxFrame, gHost.context);
    } else {
        glXMakeCurrent(gHost.display, None, nullptr);
    }
}

}  // namespace

bool CreateHostGlContext(Renderer& renderer) {
    if (!gHost.display || !gHost.config) return false;
    // A context of the old kind: everything of fixed-function OpenGL is there.
    gHost.context = glXCreateNewContext(gHost.display, gHost.config, GLX_RGBA_TYPE, nullptr, True);
    if (!gHost.context) return false;  // GL start-up finds no context and says so
    // The pixmap first: it is ours, so a window that has gone already changes nothing here.
    const bool pixmaps = (ConfigAttrib(gHost.display, gHost.config, GLX_DRAWABLE_TYPE) & GLX_PIXMAP_BIT) != 0;
    if (pixmaps && SizeFrame(renderer.width, renderer.height)) {
        const char* name = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
        if (name && IsSoftwareRendererName(name)) {
            XGCValues values{};
            values.graphics_exposures = False;
            gHost.copyGc = XCreateGC(gHost.display, gHost.frame, GCGraphicsExposures, &values);
            gHost.copies = true;
            return true;
        }
    }
    // A window that went before this point is never bound at all.
    PumpHostWindowEvents();
    if (!gHost.gone && glXMakeCurrent(gHost.display, gHost.window, gHost.context)) return true;
    if (gHost.gone) return true;  // the run ends through the window's destruction, not as a failure
    return false;  // GL start-up finds the context unusable and says so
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
    if (gHost.copies) SizeFrame(width, height);
    SetViewportAndProjection(width, height);
    ResizeSnapshot(renderer);
}

void SetWindowGammaExponent(double exponent) { gHost.gammaExponent = exponent; }

// Leaves GL state as it found it (the gamma pass restores what it changes).
void SwapHostWindow(Renderer& renderer) {
    // Nothing more is drawn into or copied to a window whose destruction has been read; a
    // copy that the server refuses because the window went meanwhile only counts an error.
    PumpHostWindow(renderer);
    if (!gHost.context || gHost.gone) return;
    if (gHost.gammaExponent != 1.0) ApplyWindowGamma(renderer);
    const GLXDrawable drawable = gHost.copies ? gHost.glxFrame : gHost.window;
    if (gHost.doubleBuffered) {
        glXSwapBuffers(gHost.display, drawable);
    } else if (gHost.copies) {
        glFinish();  // the pixmap holds the whole frame before the copy
    } else {
        glFlush();
    }
    if (!gHost.copies) return;
    // The driver's own put into the pixmap, then the server's copy into the window, which
    // the server does after the put as it takes requests in order.
    XCopyArea(gHost.display, gHost.frame, gHost.window, gHost.copyGc, 0, 0, unsigned(gHost.frameWidth),
              unsigned(gHost.frameHeight), 0, 0);
    XFlush(gHost.display);
}

// The driver lets go of the pixmap while the context is still current, then the context
// goes, and only then the pixmap and the window.
void CloseHostWindow(Renderer& renderer) {
    if (gHost.display) {
        if (gHost.context) {
            glXMakeCurrent(gHost.display, None, nullptr);
            glXDestroyContext(gHost.display, gHost.context);
        }
        if (gHost.glxFrame) glXDestroyPixmap(gHost.display, gHost.glxFrame);
        if (gHost.frame) XFreePixmap(gHost.display, gHost.frame);
        if (gHost.copyGc) XFreeGC(gHost.display, gHost.copyGc);
        if (gHost.own && !gHost.gone) XDestroyWindow(gHost.display, gHost.window);
        XSync(gHost.display, False);
        XCloseDisplay(gHost.display);
    }
    gHost = HostWindow{};
    renderer.hostWindow = 0;
}
