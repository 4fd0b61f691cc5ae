#include <gtest/gtest.h>

#include "app/app.h"
#include "settings/settings.h"

namespace {

using Target = HackOptions::Target;
std::vector<std::string_view> Args(std::initializer_list<std::string_view> list) { return list; }

struct Case {
    std::vector<std::string_view> args;
    const char* variable;  // $XSCREENSAVER_WINDOW
    bool isHack;
    Target target;
    unsigned long window;
    bool error;
};

TEST(HackOptions, TargetTable) {
    const Case cases[] = {
        // The Windows switches keep the command line, whatever the environment says.
        {Args({"/s"}), "0x400001", false, Target::Window, 0, false},
        {Args({"-s"}), nullptr, false, Target::Window, 0, false},
        {Args({"-x"}), nullptr, false, Target::Window, 0, false},
        {Args({}), nullptr, false, Target::Window, 0, false},
        // The daemon's variable alone, hex or decimal.
        {Args({}), "0x400001", true, Target::WindowId, 0x400001, false},
        {Args({}), "4194305", true, Target::WindowId, 4194305, false},
        {Args({"-window-id", "0x1A2b"}), nullptr, true, Target::WindowId, 0x1a2b, false},
        {Args({"--window-id", "6699"}), nullptr, true, Target::WindowId, 6699, false},
        {Args({"-window-id", "77", "-fps"}), "0x400001", true, Target::WindowId, 77, false},
        {Args({"-root"}), "0x400001", true, Target::WindowId, 0x400001, false},
        {Args({"--root"}), nullptr, true, Target::Root, 0, false},
        {Args({"-window"}), "0x400001", true, Target::Window, 0, false},
        {Args({"-fps"}), nullptr, true, Target::Window, 0, false},
        {Args({"-fps"}), "12", true, Target::WindowId, 12, false},
        // Wrong numbers and words are errors, never a window of some other number.
        {Args({"-window-id"}), nullptr, true, Target::Window, 0, true},
        {Args({"-window-id", "0x"}), nullptr, true, Target::WindowId, 0, true},
        {Args({"-window-id", "0"}), nullptr, true, Target::WindowId, 0, true},
        {Args({"-window-id", "12z"}), nullptr, true, Target::WindowId, 0, true},
        {Args({"-window-id", "-5"}), nullptr, true, Target::WindowId, 0, true},
        {Args({"-window-id", "0x1ffffffff"}), nullptr, true, Target::WindowId, 0, true},
        {Args({"-root"}), "window", true, Target::Root, 0, true},
        {Args({"-root", "-x"}), nullptr, true, Target::Root, 0, true},
        {Args({"-root", "/s"}), nullptr, true, Target::Root, 0, true},
    };
    for (const Case& c : cases) {
        std::string shown;
        for (std::string_view a : c.args) shown += std::string(a) + " ";
        shown += c.variable ? std::string("with ") + c.variable : "";
        HackOptions o = ParseHackOptions(c.args, c.variable);
        EXPECT_EQ(o.isHack, c.isHack) << shown;
        EXPECT_EQ(!o.error.empty(), c.error) << shown << ": " << o.error;
        if (!c.isHack || c.error) continue;
        EXPECT_EQ(o.target, c.target) << shown;
        EXPECT_EQ(o.windowId, c.window) << shown;
    }
}

TEST(HackOptions, SettingsGivenOverrideTheStoredOnesAndTheRestStay) {
    Settings stored;
    stored.showFps = 0;
    stored.musicEnabled = 1;
    stored.volume = 35;
    stored.gamma = 3;
    stored.clock24h = 0;

    Settings s = stored;
    ApplyHackOptions(ParseHackOptions(Args({"-root"}), "5"), s);
    EXPECT_EQ(s.showFps, 0);
    EXPECT_EQ(s.musicEnabled, 1);
    EXPECT_EQ(s.volume, 35);
    EXPECT_EQ(s.gamma, 3);

    HackOptions o = ParseHackOptions(
        Args({"--fps", "-no-music", "-volume", "80.5", "-gamma", "1", "-24h", "-render-scale", "40"}), nullptr);
    ASSERT_TRUE(o.error.empty()) << o.error;
    ApplyHackOptions(o, s);
    EXPECT_EQ(s.showFps, 1);
    EXPECT_EQ(s.musicEnabled, 0);
    EXPECT_FLOAT_EQ(s.volume, 80.5f);
    EXPECT_EQ(s.gamma, 1);
    EXPECT_EQ(s.clock24h, 1);
    EXPECT_EQ(s.renderScalePercent, 40u);

    // auto, 100 and 25 to 79; 80 to 99 are not offered (the stretch costs more than they save)
    for (const auto& [value, percent] : {std::pair{"auto", 0u}, {"100", 100u}, {"79", 79u}, {"25", 25u}}) {
        HackOptions scale = ParseHackOptions(Args({"-render-scale", value}), nullptr);
        ASSERT_TRUE(scale.error.empty()) << value << ": " << scale.error;
        Settings t;
        t.renderScalePercent = 50;
        ApplyHackOptions(scale, t);
        EXPECT_EQ(t.renderScalePercent, percent) << value;
    }
    for (auto bad : {Args({"-render-scale", "24"}), Args({"-render-scale", "101"}), Args({"-render-scale", "80"}),
                     Args({"-render-scale", "99"}), Args({"-render-scale", "Auto"}), Args({"-volume", "101"}), Args({"-volume", "loud"}), Args({"-gamma", "-1"}),
                     Args({"-gamma", "nan"}), Args({"-gamma"})}) {
        EXPECT_FALSE(ParseHackOptions(bad, nullptr).error.empty()) << bad[0] << " " << (bad.size() > 1 ? bad[1] : "");
    }
}

}  // namespace
