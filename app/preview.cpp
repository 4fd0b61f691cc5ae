// The preview: the room's still picture in a child window of the host's window, kept until
// the host closes or destroys it. No GL, sound or display change is involved.
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>

#include "app/app.h"
#include "settings/settings.h"
#include "textures/textures.h"

namespace {

// A bad id from the host must not end the process through Xlib's default handler, which
// exits on the first protocol error: errors are recorded and checked after each request
// that can fail.
bool gXError = false;
int RecordXError(Display*, XErrorEvent*) {
    gXError = true;
    return 0;
}

// Losing the display means the host is gone with its window.
int DisplayLost(Display*) {
    os::LogLine("Preview: display connection lost");
    os::EndProcess(0);
}

// The preview's template in dialog units: the window, and the picture placed one unit above
// its top. The classic dialog font's base units convert them; the preview has no font of
// its own to measure.
constexpr DialogBaseUnits kPreviewUnits{6, 13};
constexpr DialogControl kPreviewWindow{0, ControlKind::Picture, {0, 0, 105, 72}};
constexpr DialogControl kPreviewPicture{0, ControlKind::Picture, {0, -1, 104, 70}};
constexpr int kPictureId = 144;

struct Rgb {
    uint8_t r, g, b;
};
constexpr Rgb kFace{240, 240, 240}, kShadow{160, 160, 160}, kHighlight{255, 255, 255};

// One colour channel of a TrueColor visual: where its bits sit and how many there are.
struct Channel {
    int shift = 0;
    int bits = 0;
};
Channel ChannelOf(unsigned long mask) {
    Channel c;
    if (mask == 0) return c;
    while (!(mask & 1)) mask >>= 1, ++c.shift;
    while (mask & 1) mask >>= 1, ++c.bits;
    return c;
}

// How the host's visual spells a colour.
struct PixelFormat {
    bool trueColour = false;
    Channel red, green, blue;
    unsigned long black = 0, white = 0;  // all a colour-mapped visual is sure to have
};

PixelFormat PixelFormatOf(const Visual* visual, Screen* screen) {
    PixelFormat f;
    f.trueColour = visual->c_class == TrueColor || visual->c_class == DirectColor;
    f.red = ChannelOf(visual->red_mask);
    f.green = ChannelOf(visual->green_mask);
    f.blue = ChannelOf(visual->blue_mask);
    f.black = BlackPixelOfScreen(screen);
    f.white = WhitePixelOfScreen(screen);
    return f;
}

unsigned long Scaled(uint8_t value, Channel c) {
    if (c.bits == 0) return 0;
    unsigned long v = c.bits >= 8 ? static_cast<unsigned long>(value) << (c.bits - 8) : value >> (8 - c.bits);
    return v << c.shift;
}

unsigned long PixelOf(const PixelFormat& f, Rgb colour) {
    if (!f.trueColour) return (colour.r + colour.g + colour.b) / 3 >= 128 ? f.white : f.black;
    return Scaled(colour.r, f.red) | Scaled(colour.g, f.green) | Scaled(colour.b, f.blue);
}

struct Preview {
    Display* display = nullptr;
    Window window = 0;
    GC gc = nullptr;
    XImage* picture = nullptr;
    PixelFormat format;
    Atom wmProtocols = 0;
    Atom wmDelete = 0;
    DialogRect pictureRect;  // the picture control, its edge included
};

// Bitmap 144 in the window's visual; null when it is missing or cannot be decoded.
XImage* LoadPicture(Display* display, Visual* visual, int depth, const PixelFormat& format) {
    ResourceBlob blob = FindResourceBlob("BITMAP", kPictureId);
    if (!blob.data) return nullptr;
    std::optional<DecodedImage> image = DecodeBmpBytes({blob.data, blob.size});
    if (!image || image->width == 0 || image->height == 0 || image->components < 3) return nullptr;
    XImage* out = XCreateImage(display, visual, unsigned(depth), ZPixmap, 0, nullptr, image->width,
                               image->height, 32, 0);
    if (!out) return nullptr;
    out->data = static_cast<char*>(std::calloc(size_t(out->bytes_per_line), image->height));
    if (!out->data) {
        XDestroyImage(out);
        return nullptr;
    }
    const uint32_t stride = image->width * image->components;
    for (uint32_t y = 0; y < image->height; ++y) {
        const uint8_t* row = image->pixels.get() + size_t(image->height - 1 - y) * stride;  // bottom row first
        for (uint32_t x = 0; x < image->width; ++x) {
            const uint8_t* p = row + size_t(x) * image->components;
            XPutPixel(out, int(x), int(y), PixelOf(format, {p[0], p[1], p[2]}));
        }
    }
    return out;
}

// The picture at its own size inside a one-pixel sunken edge; the server has already
// cleared the exposed part to the dialog face.
void Draw(const Preview& preview) {
    Display* d = preview.display;
    const DialogRect& r = preview.pictureRect;
    XSetForeground(d, preview.gc, PixelOf(preview.format, kShadow));
    XDrawLine(d, preview.window, preview.gc, r.x, r.y, r.x + r.width - 1, r.y);
    XDrawLine(d, preview.window, preview.gc, r.x, r.y, r.x, r.y + r.height - 1);
    XSetForeground(d, preview.gc, PixelOf(preview.format, kHighlight));
    XDrawLine(d, preview.window, preview.gc, r.x + r.width - 1, r.y, r.x + r.width - 1, r.y + r.height - 1);
    XDrawLine(d, preview.window, preview.gc, r.x, r.y + r.height - 1, r.x + r.width - 1, r.y + r.height - 1);
    if (preview.picture) {
        XPutImage(d, preview.window, preview.gc, preview.picture, 0, 0, r.x + 1, r.y + 1,
                  unsigned(preview.picture->width), unsigned(preview.picture->height));
    }
    XFlush(d);
}

// The child window of `parent`, or false when the id does not name a window we can use.
bool CreatePreviewWindow(Preview& preview, Window parent) {
    Display* d = preview.display;
    XWindowAttributes host{};
    gXError = false;
    if (!XGetWindowAttributes(d, parent, &host) || gXError) return false;

    preview.format = PixelFormatOf(host.visual, host.screen);
    preview.picture = LoadPicture(d, host.visual, host.depth, preview.format);
    DialogRect size = PlaceDialogControl(kPreviewWindow, kPreviewUnits);
    preview.pictureRect = PlaceDialogControl(kPreviewPicture, kPreviewUnits);
    if (preview.picture) {
        preview.pictureRect.width = preview.picture->width + 2;
        preview.pictureRect.height = preview.picture->height + 2;
    }

    XSetWindowAttributes attributes{};
    attributes.background_pixel = PixelOf(preview.format, kFace);
    attributes.event_mask = ExposureMask | StructureNotifyMask;
    preview.window = XCreateWindow(d, parent, 0, 0, unsigned(size.width), unsigned(size.height), 0,
                                   CopyFromParent, InputOutput, CopyFromParent, CWBackPixel | CWEventMask,
                                   &attributes);
    // The error of a bad parent only arrives with the reply to a later request.
    XSync(d, False);
    if (gXError || !preview.window) {
        preview.window = 0;
        return false;
    }
    preview.gc = XCreateGC(d, preview.window, 0, nullptr);
    preview.wmProtocols = XInternAtom(d, "WM_PROTOCOLS", False);
    preview.wmDelete = XInternAtom(d, "WM_DELETE_WINDOW", False);
    XSetWMProtocols(d, preview.window, &preview.wmDelete, 1);
    return true;
}

void ReleasePreview(Preview& preview) {
    if (!preview.display) return;
    if (preview.picture) XDestroyImage(preview.picture);
    if (preview.gc) XFreeGC(preview.display, preview.gc);
    if (preview.window) XDestroyWindow(preview.display, preview.window);
    XCloseDisplay(preview.display);
    preview = Preview{};
}

// A close request or the end of the window ends the preview.
void HandleEvent(Preview& preview, const XEvent& event) {
    switch (event.type) {
        case Expose:
            if (event.xexpose.count == 0) Draw(preview);
            break;
        case DestroyNotify:
            if (event.xdestroywindow.window == preview.window) {
                preview.window = 0;  // the host destroyed it with its own window
                os::gRunMode = os::RunMode::Quit;
            }
            break;
        case ClientMessage:
            if (event.xclient.message_type == preview.wmProtocols &&
                Atom(event.xclient.data.l[0]) == preview.wmDelete) {
                os::gRunMode = os::RunMode::Quit;
            }
            break;
        default:
            break;
    }
}

}  // namespace

void RunPreview() {
    os::LogLine(std::to_string(gParentWindowNumber));
    Preview preview;
    bool created = false;
    // Only a positive id can name the host's window; nothing else, the root included, is
    // put in its place.
    if (gParentWindowNumber > 0) {
        preview.display = XOpenDisplay(nullptr);
        if (preview.display) {
            XSetErrorHandler(RecordXError);
            XSetIOErrorHandler(DisplayLost);
            created = CreatePreviewWindow(preview, Window(uint32_t(gParentWindowNumber)));
        }
    }
    if (created) XMapWindow(preview.display, preview.window);
    os::LogLine("Creating window...");
    if (!created) {
        os::LogLine("Create Window failed!");
        ReleasePreview(preview);
        return;
    }
    os::LogLine("Window is create");
    os::LogLine("OpenGL initialized");
    XFlush(preview.display);

    while (os::gRunMode == os::RunMode::Preview) {
        if (XPending(preview.display)) {
            XEvent event;
            XNextEvent(preview.display, &event);
            HandleEvent(preview, event);
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    os::gRunMode = os::RunMode::Quit;
    ReleasePreview(preview);
    os::EndProcess(0);
}
