// The settings dialog and the preview of the real saver executable, as a desktop starts
// them.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <poll.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "tests/support/saver_process.h"
#include "textures/textures.h"

// Last: Xlib's macros would clash with the headers above.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/Xdamage.h>

namespace {

namespace fs = std::filesystem;
using testsupport::ExitStatusWithin;
using testsupport::SpawnSaver;

constexpr int kTimeoutMs = 30000;

std::string ReadFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

// A private configuration folder per test, so the saver's first run stores the defaults.
std::vector<std::string> FreshConfig(const std::string& name) {
    fs::path dir = fs::temp_directory_path() / ("modes-" + name);
    fs::remove_all(dir);
    fs::create_directories(dir);
    return {"XDG_CONFIG_HOME=" + dir.string()};
}

// Waits on the connection, without polling, for the next event that `wanted` accepts.
template <typename Pred>
std::optional<XEvent> NextEvent(Display* display, Pred wanted, int timeoutMs = kTimeoutMs) {
    for (;;) {
        while (XPending(display)) {
            XEvent event;
            XNextEvent(display, &event);
            if (wanted(event)) return event;
        }
        pollfd fd{ConnectionNumber(display), POLLIN, 0};
        if (poll(&fd, 1, timeoutMs) <= 0) return std::nullopt;
    }
}

struct Connection {
    Display* display = XOpenDisplay(nullptr);
    ~Connection() {
        if (display) XCloseDisplay(display);
    }
};

// ---------------------------------------------------------------------------- preview
// The preview picture as the saver carries it, rows top first.
std::optional<DecodedImage> PreviewPicture() {
    std::string bytes = ReadFile(fs::path(TV_ASSETS_DIR) / "resources/preview.bmp");
    return DecodeBmpBytes({reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()});
}

// How many of a grid of picture pixels the window shows at the picture's place: one
// pixel right of the child's left edge and one row above its top, the template's place.
int MatchingPixels(Display* display, Window child, const DecodedImage& picture) {
    XImage* shot = XGetImage(display, child, 0, 0, picture.width, picture.height, AllPlanes, ZPixmap);
    if (!shot) return 0;
    int matches = 0;
    for (uint32_t gy = 1; gy <= 9; ++gy) {
        for (uint32_t gx = 1; gx <= 9; ++gx) {
            uint32_t x = gx * (picture.width - 2) / 10, y = gy * (picture.height - 2) / 10;
            const uint8_t* p = picture.pixels.get() + (size_t(picture.height - 1 - y) * picture.width + x) * 3;
            unsigned long want = (unsigned long)p[0] << 16 | p[1] << 8 | p[2];
            if (XGetPixel(shot, int(x + 1), int(y - 1)) == want) ++matches;
        }
    }
    XDestroyImage(shot);
    return matches;
}

// Waits for drawing in the child until all 81 pixels match.
bool WaitForPicture(Display* display, Window child, const DecodedImage& picture, int damageEvent) {
    Damage damage = XDamageCreate(display, child, XDamageReportNonEmpty);
    bool shown = false;
    for (;;) {
        XDamageSubtract(display, damage, None, None);  // report the next drawing too
        if ((shown = MatchingPixels(display, child, picture) == 81)) break;
        if (!NextEvent(display, [&](const XEvent& e) { return e.type == damageEvent + XDamageNotify; })) break;
    }
    XDamageDestroy(display, damage);
    return shown;
}

TEST(PreviewProcess, ShowsThePictureInTheHostWindowUntilTheWindowIsDestroyed) {
    std::optional<DecodedImage> picture = PreviewPicture();
    ASSERT_TRUE(picture && picture->width == 154 && picture->height == 112);
    Connection c;
    Display* d = c.display;
    ASSERT_NE(d, nullptr);
    int damageEvent = 0, damageError = 0;
    ASSERT_TRUE(XDamageQueryExtension(d, &damageEvent, &damageError));

    Window host = XCreateSimpleWindow(d, DefaultRootWindow(d), 40, 40, 300, 200, 0, 0, 0);
    XSelectInput(d, host, SubstructureNotifyMask);
    XMapWindow(d, host);
    XSync(d, False);

    // The id as X tools print it, in hex.
    char hex[32];
    std::snprintf(hex, sizeof hex, "0x%lx", host);
    pid_t saver = SpawnSaver({"/p", hex}, FreshConfig("preview"));
    ASSERT_GT(saver, 0);
    std::optional<XEvent> mapped = NextEvent(d, [](const XEvent& e) { return e.type == MapNotify; });
    ASSERT_TRUE(mapped);
    Window child = mapped->xmap.window;
    XWindowAttributes attributes;
    XGetWindowAttributes(d, child, &attributes);
    EXPECT_EQ(attributes.x, 0);
    EXPECT_EQ(attributes.y, 0);
    EXPECT_TRUE(WaitForPicture(d, child, *picture, damageEvent));

    // Hidden and shown again, the window has lost its pixels and must be drawn anew.
    XUnmapWindow(d, host);
    XMapWindow(d, host);
    XSync(d, False);
    EXPECT_TRUE(WaitForPicture(d, child, *picture, damageEvent));

    XDestroyWindow(d, host);
    XSync(d, False);
    EXPECT_EQ(ExitStatusWithin(saver, kTimeoutMs), 0);
}

// The saver with its error output in `errors`.
pid_t SpawnSaverLoggingErrors(const std::vector<std::string>& args, const fs::path& errors) {
    std::vector<std::string> shellArgs = {"-c", "exec \"$0\" \"$@\" 2>\"$SAVER_ERRORS\"",
                                          std::string(TV_BINARY_DIR) + "/Tindervale.scr"};
    shellArgs.insert(shellArgs.end(), args.begin(), args.end());
    std::vector<std::string> environment = FreshConfig("bad-parent");
    environment.push_back("SAVER_ERRORS=" + errors.string());
    return testsupport::Spawn("/bin/sh", shellArgs, environment);
}

TEST(PreviewProcess, AnIdThatNamesNoUsableWindowIsAFailureNotAnXError) {
    Connection c;
    Display* d = c.display;
    ASSERT_NE(d, nullptr);
    Window gone = XCreateSimpleWindow(d, DefaultRootWindow(d), 0, 0, 10, 10, 0, 0, 0);
    XDestroyWindow(d, gone);
    Pixmap pixmap = XCreatePixmap(d, DefaultRootWindow(d), 8, 8, unsigned(DefaultDepth(d, DefaultScreen(d))));
    XSync(d, False);

    const std::vector<std::vector<std::string>> cases = {
        {"/p"},                          // no number: the parent stays 0
        {"/p", "0"},
        {"/p", "window"},                // not a number
        {"/p", "4294967295"},            // wraps to -1
        {"/p", std::to_string(gone)},    // a window that no longer exists
        {"/p", std::to_string(pixmap)},  // not a window at all
        {"/p", "0x7ffffff"},             // in hex, naming nothing
    };
    const fs::path errors = fs::temp_directory_path() / "preview-errors.txt";
    for (const auto& args : cases) {
        std::string label = args.size() > 1 ? args[1] : "(none)";
        pid_t saver = SpawnSaverLoggingErrors(args, errors);
        ASSERT_GT(saver, 0);
        EXPECT_EQ(ExitStatusWithin(saver, kTimeoutMs), 1) << label;
        // Xlib's default handler would also end with 1, after reporting the error; ours
        // says what is wrong in one line.
        const std::string said = ReadFile(errors);
        EXPECT_EQ(said.find("X Error"), std::string::npos) << label << ": " << said;
        EXPECT_TRUE(said.starts_with("Tindervale: ") && std::count(said.begin(), said.end(), '\n') == 1)
            << label << ": " << said;
    }
    XFreePixmap(d, pixmap);
}

TEST(PreviewProcess, WithoutADisplayThePreviewSaysSoAndEnds) {
    const fs::path errors = fs::temp_directory_path() / "preview-no-display.txt";
    std::vector<std::string> shellArgs = {"-c", "exec \"$0\" \"$@\" 2>\"$SAVER_ERRORS\"",
                                          std::string(TV_BINARY_DIR) + "/Tindervale.scr", "/p", "1234"};
    std::vector<std::string> environment = FreshConfig("no-display");
    environment.insert(environment.end(), {"SAVER_ERRORS=" + errors.string(), "DISPLAY=", "WAYLAND_DISPLAY="});
    pid_t saver = testsupport::Spawn("/bin/sh", shellArgs, environment);
    ASSERT_GT(saver, 0);
    EXPECT_EQ(ExitStatusWithin(saver, kTimeoutMs), 1);
    // The toolkit's other backends may say things of their own without a display.
    EXPECT_NE(ReadFile(errors).find("Tindervale: no X display for the preview\n"), std::string::npos);
    EXPECT_EQ(ReadFile(errors).find("Tindervale: ", ReadFile(errors).find("Tindervale: ") + 1), std::string::npos);
}

// ---------------------------------------------------------------------------- dialog
TEST(DialogProcess, ClosingTheDialogWindowEndsTheModeWithoutSaving) {
    std::vector<std::string> environment = FreshConfig("dialog");
    fs::path registry = fs::path(environment[0].substr(16)) / "Quorvane/Tindervale/registry.reg";
    for (const std::vector<std::string>& args : {std::vector<std::string>{"/c"}, {}}) {
        // Found by its owner: other tests may map windows meanwhile.
        testsupport::WindowWatch watch;
        Display* d = static_cast<Display*>(watch.display());
        ASSERT_NE(d, nullptr);
        pid_t saver = SpawnSaver(args, environment);
        ASSERT_GT(saver, 0);
        ASSERT_TRUE(watch.WaitForMappedWindow(saver, kTimeoutMs));
        const Window dialog = watch.mappedWindow();
        std::string before = ReadFile(registry);
        EXPECT_FALSE(before.empty());

        // The close request a window manager sends for the title-bar button.
        XEvent close{};
        close.xclient.type = ClientMessage;
        close.xclient.window = dialog;
        close.xclient.message_type = XInternAtom(d, "WM_PROTOCOLS", False);
        close.xclient.format = 32;
        close.xclient.data.l[0] = long(XInternAtom(d, "WM_DELETE_WINDOW", False));
        close.xclient.data.l[1] = CurrentTime;
        XSendEvent(d, dialog, False, NoEventMask, &close);
        XFlush(d);
        EXPECT_EQ(ExitStatusWithin(saver, kTimeoutMs), 1);
        EXPECT_EQ(ReadFile(registry), before);
    }
}

TEST(DialogProcess, WithoutADisplayTheDialogModeEndsAtOnce) {
    pid_t saver = SpawnSaver({"/c"}, {"DISPLAY=", "XDG_CONFIG_HOME=" + (fs::temp_directory_path() / "modes-nodisplay").string()});
    ASSERT_GT(saver, 0);
    EXPECT_EQ(ExitStatusWithin(saver, kTimeoutMs), 1);
}

}  // namespace
