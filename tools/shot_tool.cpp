// tindervale-shot: renders a frame of the saver to a PNG file (see shot_session.h for how).
// The same options give the same picture, but for what shows the time of day.
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "tools/png_file.h"
#include "tools/shot_session.h"

namespace {

// The initial values stand for options left off the command line. ParseOptions writes here as it
// goes, so after a false return the contents may be half updated.
struct ShotOptions {
    int camera = 0;
    double seconds = 0;
    int width = 1024, height = 768;
    bool overlay = false;
    int scale = 100;
    std::string output;
};

constexpr const char* kUsage =
    "usage: tindervale-shot [--camera K] [--seconds S] [--size WxH] [--overlay] [--scale P] OUTPUT.png\n"
    "  --camera K   the camera path made current (default 0)\n"
    "  --seconds S  simulated seconds at 55 frames per second before the frame (default 0)\n"
    "  --size WxH   frame size (default 1024x768)\n"
    "  --overlay    draw the clock and countdown overlay\n"
    "  --scale P    draw the room at P percent of the size and stretch it (25..100, default 100)\n";

// The end check makes the whole text count: "12x" stops at the x and is refused. Empty text, a
// leading plus sign and values too big for int fail too.
bool ParseInt(std::string_view text, int& out) {
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
    return ec == std::errc{} && end == text.data() + text.size();
}

bool ParseOptions(int argc, char** argv, ShotOptions& o) {
    for (int i = 1; i < argc; ++i) {
        std::string_view a = argv[i];
        // Steps i past the value so the loop doesn't read it as an option. When nothing follows,
        // the empty view makes the number checks below fail.
        auto value = [&]() -> std::string_view { return i + 1 < argc ? argv[++i] : std::string_view{}; };
        if (a == "--camera") {
            if (!ParseInt(value(), o.camera) || o.camera < 0) return false;
        } else if (a == "--seconds") {
            // strtod needs a terminated string, which a view doesn't promise.
            std::string v(value());
            char* end = nullptr;
            o.seconds = std::strtod(v.c_str(), &end);
            // Empty text needs its own test, since strtod leaves end on the terminator there. The
            // negated comparison also refuses NaN, and the upper bound refuses infinity.
            if (v.empty() || *end || !(o.seconds >= 0) || o.seconds > 36000) return false;
        } else if (a == "--size") {
            std::string_view v = value();
            // "640x480" splits at index 3 into 640 and 480; a second x stays in the height part
            // and fails in ParseInt.
            size_t x = v.find('x');
            if (x == std::string_view::npos || !ParseInt(v.substr(0, x), o.width) ||
                !ParseInt(v.substr(x + 1), o.height))
                return false;
            if (o.width < 16 || o.height < 16 || o.width > 8192 || o.height > 8192) return false;
        } else if (a == "--scale") {
            if (!ParseInt(value(), o.scale) || o.scale < 25 || o.scale > 100) return false;
        } else if (a == "--overlay") {
            o.overlay = true;
        } else if (!a.empty() && a[0] != '-' && o.output.empty()) {
            // Taken once only: a second bare name falls through to the refusal below.
            o.output = std::string(a);
        } else {
            return false;
        }
    }
    return !o.output.empty();
}

}  // namespace

int main(int argc, char** argv) {
    ShotOptions options;
    if (!ParseOptions(argc, argv, options)) {
        std::fputs(kUsage, stderr);
        return 2;
    }
    ShotSession session;
    session.width = options.width;
    session.height = options.height;
    session.overlay = options.overlay;
    session.renderScalePercent = uint32_t(options.scale);
    std::string error;
    if (!OpenShotSession(session, options.camera, error)) {
        std::fprintf(stderr, "tindervale-shot: %s\n", error.c_str());
        return 1;
    }
    // 2.5 seconds is 137.5 frames, rounded to 138 undrawn-to-file frames before the one returned.
    // The 36000 second limit caps this at 1980000, which fits a 32-bit long.
    const std::vector<uint8_t> picture = RenderShotFrames(std::lround(options.seconds * 55));
    // The picture is held in its own vector, so the session can end before the file is written.
    CloseShotSession();
    if (!WritePngFile(options.output, options.width, options.height, picture)) {
        std::fprintf(stderr, "tindervale-shot: cannot write %s\n", options.output.c_str());
        return 1;
    }
    return 0;
}
