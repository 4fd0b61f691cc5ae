// The command line that X11 screensaver daemons and their settings dialogs use: words with
// one or two dashes, some followed by a value.
#include <charconv>
#include <cmath>

#include <X11/Xutil.h>

#include "app/app.h"
#include "platform/platform.h"
#include "settings/settings.h"

namespace {

// "--root" and "-root" are the same option.
std::string_view OptionName(std::string_view arg) {
    // Dropping the first dash turns "--root" into "-root", the form the table holds. A bare "--"
    // keeps both dashes and matches no entry.
    if (arg.size() > 2 && arg.substr(0, 2) == "--") return arg.substr(1);
    return arg;
}

// A word a daemon's command line may hold but the Windows switches never do: two dashes, or
// one and at least two letters ("-s" and "/c:1052" stay Windows switches).
bool LooksLikeLongOption(std::string_view arg) {
    auto letter = [](char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); };
    // "-h" is too short for this test and "-24h" has no letter after its dash; ParseHackOptions
    // recognises those two through the table instead.
    if (arg.size() > 2 && arg.substr(0, 2) == "--") return true;
    return arg.size() > 2 && arg[0] == '-' && letter(arg[1]) && letter(arg[2]);
}

// Parts that are left out keep what `out` already holds: "800x600" changes the size and leaves
// `placed` false. "-10+20" gives x = -10 with fromRight set, and "-0+0" still means the right
// edge, because the sign comes from the mask and not from the number.
bool ParseGeometry(std::string_view text, HackGeometry* out) {
    const std::string copy(text);
    int x = 0, y = 0;
    unsigned width = 0, height = 0;
    const int mask = XParseGeometry(copy.c_str(), &x, &y, &width, &height);
    // XParseGeometry stops at the first character it does not know and says nothing.
    if (mask == NoValue || copy.find_first_not_of("0123456789xX+-") != std::string::npos) return false;
    // Both sizes are tested before the first write, so a refused geometry leaves `out` as it was.
    if ((mask & WidthValue) && (width == 0 || width > 16384)) return false;
    if ((mask & HeightValue) && (height == 0 || height > 16384)) return false;
    if (mask & WidthValue) out->width = int32_t(width);
    if (mask & HeightValue) out->height = int32_t(height);
    if (mask & (XValue | YValue)) {
        out->placed = true;
        out->x = x;
        out->y = y;
        out->fromRight = (mask & XNegative) != 0;
        out->fromBottom = (mask & YNegative) != 0;
    }
    return true;
}

// The whole text must be one number within low and high, both included; `out` is written only
// then. "50%" fails because characters are left over, and an empty text fails in from_chars.
bool ParseNumber(std::string_view text, double low, double high, double* out) {
    double value = 0;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // from_chars also reads "inf" and "nan". The finite test is needed for "nan" above all, since
    // both range comparisons below are false for it and would let it through.
    if (error != std::errc() || end != text.data() + text.size() || !std::isfinite(value)) return false;
    if (value < low || value > high) return false;
    *out = value;
    return true;
}

}  // namespace

bool ParseWindowId(std::string_view text, unsigned long* out) {
    int base = 10;
    if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
        text.remove_prefix(2);
        base = 16;
    }
    // With a 32-bit value from_chars reports a larger number as out of range instead of wrapping
    // it. "0x1a" gives 26; a bare "0x" is too short for the prefix test, is read as decimal 0 with
    // an "x" left over, and fails.
    uint32_t value = 0;  // X resource ids have 29 bits
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value, base);
    if (text.empty() || error != std::errc() || end != text.data() + text.size() || value == 0) return false;
    *out = value;
    return true;
}

// The one list of known words: ParseHackOptions looks names up here and HackUsage prints the
// entries in this order. A new entry needs its own branch in ParseHackOptions as well; without one
// it is accepted with no effect, which is how -visual, -install, -mono and -pair work. takesValue
// decides whether the next word is consumed.
const std::vector<HackOptionInfo>& HackOptionTable() {
    static const std::vector<HackOptionInfo> table = {
        {"-root", false, "", "draw into the window the daemon names, or the root window"},
        {"-window", false, "", "draw into a window of its own"},
        {"-window-id", true, "ID", "draw into the X window ID (hex 0x... or decimal)"},
        {"-geometry", true, "WxH+X+Y", "the size and place of -window's window"},
        {"-display", true, "DISPLAY", "the X display to draw on"},
        {"-fps", false, "", "show the frame rate"},
        {"-no-fps", false, "", "hide the frame rate"},
        {"-music", false, "", "play the music"},
        {"-no-music", false, "", "no music"},
        {"-volume", true, "N", "music volume, 0 to 100"},
        {"-gamma", true, "N", "picture gamma, 0 to 4 (3 leaves it as it is)"},
        {"-24h", false, "", "24-hour clock"},
        {"-12h", false, "", "12-hour clock"},
        {"-render-scale", true, "P", "draw the room at P percent of the window, 25 to 79 or 100, or auto"},
        {"-defaults", false, "", "what no option gives comes from the shipped defaults, not the stored settings"},
        {"-delay", true, "US", "at least US microseconds from one frame to the next (0: no cap)"},
        {"-visual", true, "V", "accepted and ignored: the saver picks its own OpenGL visual"},
        {"-install", false, "", "accepted and ignored (no colormap to install)"},
        {"-mono", false, "", "accepted and ignored"},
        {"-pair", false, "", "accepted and ignored"},
        {"-help", false, "", "this list (also --help, -h)"},
        {"-h", false, "", ""},
        {"-version", false, "", "the version (also --version)"},
    };
    return table;
}

// Works in two passes. The first looks at every word to decide whether this is a hack's command
// line at all; "/p 1234" is not, and returns with isHack false and the other fields at their
// defaults. The second reads the options from left to right, and the window variable is weighed
// last, when the target words are known.
HackOptions ParseHackOptions(const std::vector<std::string_view>& args, const char* windowVariable) {
    HackOptions o;
    bool explicitTarget = false;
    for (std::string_view arg : args) {
        std::string_view name = OptionName(arg);
        for (const HackOptionInfo& info : HackOptionTable()) o.isHack |= name == info.name;
        o.isHack |= LooksLikeLongOption(arg);
    }
    // Without any of our words the Windows switches hold, except when the daemon's variable
    // is the only thing given.
    if (!o.isHack && !(args.empty() && windowVariable && *windowVariable)) return o;
    o.isHack = true;

    // Keeps the first message and lets parsing go on, so a later -help is still seen; SaverMain
    // answers help and version before it looks at the error.
    auto fail = [&o](std::string text) {
        if (o.error.empty()) o.error = std::move(text);
    };
    for (size_t i = 0; i < args.size(); ++i) {
        std::string_view arg = args[i];
        std::string_view name = OptionName(arg);
        const HackOptionInfo* info = nullptr;
        for (const HackOptionInfo& candidate : HackOptionTable()) {
            if (name == candidate.name) info = &candidate;
        }
        if (!info) {
            fail("unknown option " + std::string(arg));
            continue;
        }
        std::string_view value;
        if (info->takesValue) {
            if (i + 1 >= args.size()) {
                fail(std::string(arg) + " needs a value");
                continue;
            }
            // The next word is the value even when it begins with a dash. "-geometry -0-0" needs
            // this, and "-volume -root" therefore fails on the value "-root" instead of choosing a
            // target.
            value = args[++i];
        }
        double number = 0;
        // Among -root, -window and -window-id the last one given wins. explicitTarget records that
        // one was given, which the default value of `target` cannot show.
        if (name == "-root") {
            o.target = HackOptions::Target::Root;
            explicitTarget = true;
        } else if (name == "-window") {
            o.target = HackOptions::Target::Window;
            explicitTarget = true;
        } else if (name == "-window-id") {
            if (!ParseWindowId(value, &o.windowId)) {
                fail("-window-id needs a window number, hex 0x... or decimal, not \"" + std::string(value) + "\"");
            }
            o.target = HackOptions::Target::WindowId;
            explicitTarget = true;
        } else if (name == "-fps" || name == "-no-fps") {
            // The comparison stores 1 or 0 in place of -1, so of two opposite words the later one
            // holds. The music and clock pairs work the same way.
            o.showFps = name == "-fps";
        } else if (name == "-music" || name == "-no-music") {
            o.music = name == "-music";
        } else if (name == "-24h" || name == "-12h") {
            o.clock24h = name == "-24h";
        } else if (name == "-volume") {
            if (ParseNumber(value, 0, 100, &number)) {
                o.volume = float(number);
            } else {
                fail("-volume needs a number from 0 to 100, not \"" + std::string(value) + "\"");
            }
        } else if (name == "-gamma") {
            if (ParseNumber(value, 0, 4, &number)) {
                o.gamma = float(number);
            } else {
                fail("-gamma needs a number from 0 to 4, not \"" + std::string(value) + "\"");
            }
        } else if (name == "-help" || name == "-h") {
            // The first of -help and -version wins, since either one moves the action away from
            // Run.
            if (o.action == HackOptions::Action::Run) o.action = HackOptions::Action::Help;
        } else if (name == "-version") {
            if (o.action == HackOptions::Action::Run) o.action = HackOptions::Action::Version;
        } else if (name == "-defaults") {
            o.fromDefaults = true;
        } else if (name == "-delay") {
            // The number is read as floating point, so "1e3" passes as 1000 while "2.5" fails the
            // floor test. The upper limit is ten seconds.
            if (ParseNumber(value, 0, 10'000'000, &number) && number == std::floor(number)) {
                o.delayMicroseconds = int64_t(number);
            } else {
                fail("-delay needs whole microseconds from 0 to 10000000, not \"" + std::string(value) + "\"");
            }
        } else if (name == "-display") {
            // An empty name has to be refused here, because an empty `display` means that none was
            // given and RunHack would quietly keep $DISPLAY.
            if (value.empty()) fail("-display needs a display name");
            o.display = value;
        } else if (name == "-geometry") {
            if (!ParseGeometry(value, &o.geometry)) {
                fail("-geometry needs WIDTHxHEIGHT+X+Y (parts may be left out), not \"" + std::string(value) + "\"");
            }
        } else if (name == "-render-scale") {
            // 80 to 99 are not offered: the stretch would cost more than they save.
            if (value == "auto") {
                o.renderScalePercent = int32_t(kRenderScaleAuto);
            } else if (ParseNumber(value, kMinRenderScalePercent, 100, &number) &&
                       (number <= kMaxReducedRenderScalePercent || number == 100)) {
                // A fraction within the range is cut off: 50.7 gives 50.
                o.renderScalePercent = int32_t(number);
            } else {
                fail("-render-scale needs auto, 100 or a percent from 25 to 79, not \"" + std::string(value) + "\"");
            }
        }
    }

    // The daemon's variable names the window for -root and for a command line without a
    // target; -window and -window-id say otherwise themselves.
    const bool haveVariable = windowVariable && *windowVariable;
    // With the variable set, -root and a missing target both become WindowId, while -window and
    // -window-id keep their own choice. Without the variable, -root stays Root, and RunHack then
    // passes window 0 to OpenHostWindow.
    if (haveVariable && (o.target == HackOptions::Target::Root || !explicitTarget)) {
        if (ParseWindowId(windowVariable, &o.windowId)) {
            o.target = HackOptions::Target::WindowId;
        } else {
            fail("XSCREENSAVER_WINDOW holds no window number: \"" + std::string(windowVariable) + "\"");
        }
    } else if (!explicitTarget) {
        o.target = HackOptions::Target::Window;
    }
    return o;
}

// Has to run after the stored settings are loaded, or loading would overwrite these values. A
// negative field means not given, which works because the parser accepts no negative volume or
// gamma.
void ApplyHackOptions(const HackOptions& options, Settings& settings) {
    // The defaults go in first so that single options land on top of them: "-volume 30 -defaults"
    // ends with volume 30 whatever the order of the words.
    if (options.fromDefaults) LoadDefaults(settings);  // the render scale too: auto
    if (options.showFps >= 0) settings.showFps = uint8_t(options.showFps);
    if (options.music >= 0) settings.musicEnabled = uint8_t(options.music);
    if (options.clock24h >= 0) settings.clock24h = uint8_t(options.clock24h);
    if (options.volume >= 0) settings.volume = options.volume;
    if (options.gamma >= 0) settings.gamma = options.gamma;
    if (options.renderScalePercent >= 0) settings.renderScalePercent = uint32_t(options.renderScalePercent);
}
