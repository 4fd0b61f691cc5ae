/*
 * Checks how a command line and the window variable become a HackOptions, and how that is then
 * laid over stored Settings, by direct calls that start no saver process. ParseHackOptions reports
 * a refusal as a non-empty error text, so the tests look at that before relying on the other
 * fields. ApplyHackOptions changes a Settings in place, which lets a test begin with values that
 * differ from the expected ones. The usage text is checked against HackOptionTable, and the last
 * test needs ParseDefaults to run before the options are applied.
 */
#include <gtest/gtest.h>

#include "app/app.h"
#include "settings/settings.h"

namespace {

using Target = HackOptions::Target;
// The vector holds views, not copies of the text, so pass string literals: a view of a temporary
// std::string would dangle once the statement ends.
std::vector<std::string_view> Args(std::initializer_list<std::string_view> list) { return list; }

// In rows with isHack false or error true, target and window only fill the braces; the loop below
// does not compare them.
struct Case {
    std::vector<std::string_view> args;
    const char* variable;  // $XSCREENSAVER_WINDOW
    bool isHack;
    Target target;
    unsigned long window;
    bool error;
};

TEST(HackOptions, TargetTable) {
    // The rows also fix which source wins. With the variable at 0x400001, an explicit -window-id
    // 77 gives 77, -root gives the variable's window, and -window ignores it. Hex and decimal rows
    // name the same numbers: 0x400001 is 4194305 and 0x1A2b is 6699. The value 0x1ffffffff needs
    // 33 bits and is refused rather than cut down to 32.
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
        // Names the failing row, since all rows share the same expectations; a null variable is
        // left out, as a std::string cannot be built from null.
        std::string shown;
        for (std::string_view a : c.args) shown += std::string(a) + " ";
        shown += c.variable ? std::string("with ") + c.variable : "";
        HackOptions o = ParseHackOptions(c.args, c.variable);
        EXPECT_EQ(o.isHack, c.isHack) << shown;
        EXPECT_EQ(!o.error.empty(), c.error) << shown << ": " << o.error;
        // Skipped only after isHack and error have been checked, so a row that wrongly parses
        // without an error still fails.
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
    // Here -root and the variable choose a window and give no setting, so the stored values have
    // to come through unchanged.
    ApplyHackOptions(ParseHackOptions(Args({"-root"}), "5"), s);
    EXPECT_EQ(s.showFps, 0);
    EXPECT_EQ(s.musicEnabled, 1);
    EXPECT_EQ(s.volume, 35);
    EXPECT_EQ(s.gamma, 3);

    // Each value given here differs from the stored one, for example volume 35 against 80.5 and
    // gamma 3 against 1, so an option that is parsed but not applied shows up.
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
        // 50 is none of the expected results, so a row passes only if the field is written. For
        // auto that means storing 0, not taking 0 to mean that no scale was given.
        t.renderScalePercent = 50;
        ApplyHackOptions(scale, t);
        EXPECT_EQ(t.renderScalePercent, percent) << value;
    }
    // The scales sit just outside what is accepted: 24 and 101 at the ends, 80 and 99 at the edges
    // of the gap. "Auto" shows that case counts. A nan compares false with any bound, so a check
    // for too low or too high would not catch it by itself.
    for (auto bad : {Args({"-render-scale", "24"}), Args({"-render-scale", "101"}), Args({"-render-scale", "80"}),
                     Args({"-render-scale", "99"}), Args({"-render-scale", "Auto"}), Args({"-volume", "101"}), Args({"-volume", "loud"}), Args({"-gamma", "-1"}),
                     Args({"-gamma", "nan"}), Args({"-gamma"})}) {
        EXPECT_FALSE(ParseHackOptions(bad, nullptr).error.empty()) << bad[0] << " " << (bad.size() > 1 ? bad[1] : "");
    }
}

// The words other hacks take, so that a daemon's command line copied from one of them runs.
TEST(HackOptions, OtherHacksConventionsAreAcceptedAndTheMeaningfulOnesHonoured) {
    // -delay, -visual and -display each take the next word as their value; -install, -mono and
    // -pair stand alone.
    HackOptions o = ParseHackOptions(Args({"-root", "-delay", "20000", "-visual", "TrueColor", "-install", "-mono",
                                           "-pair", "-display", ":7.0"}),
                                     nullptr);
    ASSERT_TRUE(o.error.empty()) << o.error;
    EXPECT_EQ(o.delayMicroseconds, 20000);
    EXPECT_EQ(o.display, ":7.0");
    EXPECT_EQ(o.target, Target::Root);
    EXPECT_EQ(o.action, HackOptions::Action::Run);

    struct GeometryCase {
        const char* text;
        HackGeometry want;
    };
    // A position without a size gets 1024 by 768. In "-0-30" the x offset is 0, which cannot carry
    // a minus sign, so fromRight has to record the edge; y keeps its sign as -30.
    const GeometryCase geometries[] = {
        {"640x480", {640, 480, 0, 0, false, false, false}},
        {"640x480+10+20", {640, 480, 10, 20, true, false, false}},
        {"+5+6", {1024, 768, 5, 6, true, false, false}},
        {"800x600-0-30", {800, 600, 0, -30, true, true, true}},
    };
    for (const GeometryCase& c : geometries) {
        HackOptions g = ParseHackOptions(Args({"-window", "-geometry", c.text}), nullptr);
        ASSERT_TRUE(g.error.empty()) << c.text << ": " << g.error;
        EXPECT_EQ(g.geometry.width, c.want.width) << c.text;
        EXPECT_EQ(g.geometry.height, c.want.height) << c.text;
        EXPECT_EQ(g.geometry.placed, c.want.placed) << c.text;
        // A size alone leaves the window unplaced, and its offsets and edges then mean nothing.
        if (!c.want.placed) continue;
        EXPECT_EQ(g.geometry.x, c.want.x) << c.text;
        EXPECT_EQ(g.geometry.y, c.want.y) << c.text;
        EXPECT_EQ(g.geometry.fromRight, c.want.fromRight) << c.text;
        EXPECT_EQ(g.geometry.fromBottom, c.want.fromBottom) << c.text;
    }
    // A zero width is refused, and so is text left over after a complete geometry. The delay must
    // be a whole number, zero or more.
    for (auto bad : {Args({"-geometry", "big"}), Args({"-geometry", "0x480"}), Args({"-geometry", "640x480+1+2junk"}),
                     Args({"-delay", "-1"}), Args({"-delay", "1.5"}), Args({"-delay", "fast"}), Args({"-delay"}),
                     Args({"-display"}), Args({"-visual"})}) {
        EXPECT_FALSE(ParseHackOptions(bad, nullptr).error.empty()) << bad[0] << " " << (bad.size() > 1 ? bad[1] : "");
    }
}

TEST(HackOptions, HelpAndVersionWinAndAnUnknownLongWordIsAnError) {
    using Action = HackOptions::Action;
    const struct {
        std::vector<std::string_view> args;
        Action action;
        // Independent of the action: "-root -h -bogus" expects Help and an error together.
        bool error;
    } cases[] = {
        {Args({"--help"}), Action::Help, false},
        {Args({"-help"}), Action::Help, false},
        {Args({"-h"}), Action::Help, false},
        {Args({"-root", "-h", "-bogus"}), Action::Help, true},  // help still shows
        {Args({"--version"}), Action::Version, false},
        {Args({"-bogus"}), Action::Run, true},
        {Args({"--s"}), Action::Run, true},
    };
    for (const auto& c : cases) {
        HackOptions o = ParseHackOptions(c.args, nullptr);
        EXPECT_TRUE(o.isHack) << c.args[0];
        EXPECT_EQ(o.action, c.action) << c.args[0];
        EXPECT_EQ(!o.error.empty(), c.error) << c.args[0];
    }
    // The Windows switches keep their meaning: one letter after the sign, whatever follows.
    for (auto windows : {Args({"-s"}), Args({"/S"}), Args({"-c:1052"}), Args({"-p2164"}), Args({"/p", "2164"})}) {
        // The value may be attached, as in -p2164, or be the next word, as in /p 2164. Not every
        // single letter is a Windows switch: -h in the table above belongs to the hack.
        EXPECT_FALSE(ParseHackOptions(windows, nullptr).isHack) << windows[0];
    }
}

TEST(HackOptions, TheUsageListsEveryOptionAndTheShortFormPointsToIt) {
    const std::string full = HackUsage(true);
    for (const HackOptionInfo& info : HackOptionTable()) {
        // The two leading spaces tie the match to an entry of the list rather than a mention in
        // running text. An option that takes a value must also be followed by a space. An option
        // added to the table is covered without a change here.
        EXPECT_NE(full.find("  " + std::string(info.name) + (info.takesValue ? " " : "")), std::string::npos)
            << info.name;
    }
    const std::string brief = HackUsage(false);
    EXPECT_NE(brief.find("--help"), std::string::npos);
    EXPECT_EQ(brief.find("-render-scale"), std::string::npos);
    // Searching backwards from position 0 can match only there, so this tests the prefix.
    EXPECT_EQ(VersionText().rfind("tindervale ", 0), 0u);
}

TEST(HackOptions, DefaultsReplaceTheStoredSettingsBeforeTheGivenOnesApply) {
    const std::string defaults =
        "Music = true;\r\nMusicVolume = 35;\r\nGamma = 3;\r\nShowTime = true;\r\nShowFPS = false;\r\n"
        "UseDktpSet = true;\r\nExitOnMouseMove = false;\r\nDigClock_24H = false;\r\nSFX = true;\r\nCurrRes = 3;\r\n";
    // No result is passed on from here, yet -defaults below relies on these values, so this call
    // has to come first.
    ParseDefaults(reinterpret_cast<const uint8_t*>(defaults.data()), defaults.size());
    Settings s;
    s.volume = 90;
    s.gamma = 1;
    s.musicEnabled = 0;
    s.renderScalePercent = 40;
    // Gamma shows the order: 1 is stored, the defaults make it 3, and -gamma 2 has the last word.
    // Applied the other way round, it would end as 3.
    ApplyHackOptions(ParseHackOptions(Args({"-root", "-defaults", "-gamma", "2"}), nullptr), s);
    EXPECT_EQ(s.volume, 35);
    EXPECT_EQ(s.musicEnabled, 1);
    EXPECT_EQ(s.renderScalePercent, 0u);  // auto
    EXPECT_EQ(s.gamma, 2);
}

}  // namespace
