// The command line that X11 screensaver daemons and their settings dialogs use: words with
// one or two dashes, some followed by a value.
#include <charconv>
#include <cmath>

#include "app/app.h"
#include "platform/platform.h"
#include "settings/settings.h"

namespace {

// "--root" and "-root" are the same option.
std::string_view OptionName(std::string_view arg) {
    if (arg.size() > 2 && arg.substr(0, 2) == "--") return arg.substr(1);
    return arg;
}

bool ParseNumber(std::string_view text, double low, double high, double* out) {
    double value = 0;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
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
    uint32_t value = 0;  // X resource ids have 29 bits
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value, base);
    if (text.empty() || error != std::errc() || end != text.data() + text.size() || value == 0) return false;
    *out = value;
    return true;
}

const std::vector<HackOptionInfo>& HackOptionTable() {
    static const std::vector<HackOptionInfo> table = {
        {"-root", false},   {"-window", false}, {"-window-id", true}, {"-fps", false},
        {"-no-fps", false}, {"-music", false},  {"-no-music", false}, {"-volume", true},
        {"-gamma", true},   {"-24h", false},    {"-12h", false},    {"-render-scale", true},
    };
    return table;
}

HackOptions ParseHackOptions(const std::vector<std::string_view>& args, const char* windowVariable) {
    HackOptions o;
    bool explicitTarget = false;
    for (std::string_view arg : args) {
        std::string_view name = OptionName(arg);
        for (const HackOptionInfo& info : HackOptionTable()) o.isHack |= name == info.name;
    }
    // Without any of our words the Windows switches hold, except when the daemon's variable
    // is the only thing given.
    if (!o.isHack && !(args.empty() && windowVariable && *windowVariable)) return o;
    o.isHack = true;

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
            value = args[++i];
        }
        double number = 0;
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
        } else if (name == "-render-scale") {
            // 80 to 99 are not offered: the stretch would cost more than they save.
            if (value == "auto") {
                o.renderScalePercent = int32_t(kRenderScaleAuto);
            } else if (ParseNumber(value, kMinRenderScalePercent, 100, &number) &&
                       (number <= kMaxReducedRenderScalePercent || number == 100)) {
                o.renderScalePercent = int32_t(number);
            } else {
                fail("-render-scale needs auto, 100 or a percent from 25 to 79, not \"" + std::string(value) + "\"");
            }
        }
    }

    // The daemon's variable names the window for -root and for a command line without a
    // target; -window and -window-id say otherwise themselves.
    const bool haveVariable = windowVariable && *windowVariable;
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

void ApplyHackOptions(const HackOptions& options, Settings& settings) {
    if (options.showFps >= 0) settings.showFps = uint8_t(options.showFps);
    if (options.music >= 0) settings.musicEnabled = uint8_t(options.music);
    if (options.clock24h >= 0) settings.clock24h = uint8_t(options.clock24h);
    if (options.volume >= 0) settings.volume = options.volume;
    if (options.gamma >= 0) settings.gamma = options.gamma;
    if (options.renderScalePercent >= 0) settings.renderScalePercent = uint32_t(options.renderScalePercent);
}
