/*
 * Feeds byte strings to the defaults parser and checks the resulting table, the lookups on it and
 * the messages shown on errors. Parse fills the global gDefaultsTable, replacing what an earlier
 * call left, and LookupDefault, DefaultInt and LoadDefaults then read from it. A test therefore
 * has to parse its own text before it looks anything up. The last test runs the same path on the
 * shipped resource.
 */
#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <utility>
#include <vector>

#include "settings/settings.h"
#include "tests/settings/test_support.h"

namespace {

using Entries = std::vector<std::pair<std::string, std::string>>;

// The messages as the user sees them (converted from code page 1251).
const std::string kBadLineText = "неправильный формат файла def_settings.txt";
const std::string kMissingKeyText = "Не найден параметр в файле def_settings.txt";

void Parse(std::string_view text) {
    ParseDefaults(reinterpret_cast<const uint8_t*>(text.data()), text.size());
}

// Copies the entries in table order, so a comparison also catches a wrong order, a lost entry or
// an extra one.
Entries Table() {
    Entries out;
    for (const DefaultsEntry& e : gDefaultsTable.entries) out.emplace_back(e.key, e.value);
    return out;
}

TEST(ParseDefaults, LinesAreCleanedCutAndSplit) {
    struct Case {
        const char* what;
        std::string text;
        Entries expected;
    } cases[] = {
        {"tab and blank alignment", "MusicVolume\t= 35;\r\nExitOnMouseMove = false;\r\n",
         {{"MusicVolume", "35"}, {"ExitOnMouseMove", "false"}}},
        {"code page 1251 comment", "CurrRes\t\t= 3;\t; \xe2\xe8\xe4\xe5\xee\xf0\xe5\xe6\xe8\xec\r\n", {{"CurrRes", "3"}}},
        {"non-ASCII bytes inside", "Gam\xe0ma = \xff" "3\r\n", {{"Gamma", "3"}}},
        {"comments and blank lines", "; about\r\n\r\n \t \r\nSFX=true", {{"SFX", "true"}}},
        {"case is kept", "MusicVolume=TRUE\r\n", {{"MusicVolume", "TRUE"}}},
        {"value holds '='", "url = https://x.example/?a=b;\r\n", {{"url", "https://x.example/?a=b"}}},
        {"lone CR ends a line", "A=1\rB=2\r", {{"A", "1"}, {"B", "2"}}},
        {"lone LF does not", "A=1\nB=2\r\n", {{"A", "1B=2"}}},
        {"CR CR LF is an empty line", "A=1\r\r\nB=2", {{"A", "1"}, {"B", "2"}}},
        {"empty key or value", "=x\r\ny=\r\n", {{"", "x"}, {"y", ""}}},
        {"nothing", "", {}},
    };
    // One log spans the whole loop, so a message from any case fails the check after it.
    testsupport::MessageLog messages;
    for (const Case& c : cases) {
        Parse(c.text);
        EXPECT_EQ(Table(), c.expected) << c.what;
    }
    EXPECT_TRUE(messages.calls.empty());
}

TEST(ParseDefaults, AMalformedLineIsReportedAndKeptWhole) {
    testsupport::MessageLog messages;
    // The middle line loses its comment and its blanks, which leaves "noequalssign". With no '='
    // to split at, that text becomes both key and value, and parsing goes on with the next line.
    Parse("Music = true;\r\nno equals sign ; comment\r\nSFX=1\r\n");
    EXPECT_EQ(Table(), (Entries{{"Music", "true"}, {"noequalssign", "noequalssign"}, {"SFX", "1"}}));
    ASSERT_EQ(messages.calls.size(), 1u);
    EXPECT_EQ(messages.calls[0].text, kBadLineText);
    EXPECT_EQ(messages.calls[0].caption, "");
}

TEST(ParseDefaults, TheTableHoldsAHundredEntries) {
    std::string text;
    // Writes k0 to k119. The first hundred lines are kept and the rest dropped, so the last entry
    // is k99 and not k119.
    for (int i = 0; i < 120; ++i) text += "k" + std::to_string(i) + "=" + std::to_string(i) + "\r\n";
    Parse(text);
    ASSERT_EQ(gDefaultsTable.entries.size(), kMaxDefaults);
    EXPECT_EQ(gDefaultsTable.entries.back().key, "k99");
}

TEST(LookupDefault, IgnoresCaseAndLowersTheValue) {
    testsupport::MessageLog messages;
    Parse("MusicVolume\t= 35;\r\nMusic = TRUE;\r\nmusic = false;\r\nURL = HTTPS://X.Example/\r\n");
    EXPECT_EQ(LookupDefault("musicvolume"), "35");
    EXPECT_EQ(LookupDefault("MUSIC"), "true");  // the first of equal keys
    EXPECT_EQ(LookupDefault("url"), "https://x.example/");
    EXPECT_TRUE(messages.calls.empty());

    // A missing key yields an empty string and one message, whose caption is the key in lower
    // case.
    EXPECT_EQ(LookupDefault("NoSuchKey"), "");
    ASSERT_EQ(messages.calls.size(), 1u);
    EXPECT_EQ(messages.calls[0].text, kMissingKeyText);
    EXPECT_EQ(messages.calls[0].caption, "nosuchkey");
}

TEST(DefaultInt, ReadsSwitchesAndLeadingNumbers) {
    Parse("a=true\r\nb=TRUE\r\nc=False\r\nd=35\r\ne=-7\r\nf=+4\r\ng=12abc\r\nh=abc\r\ni=\r\n"
          "j=99999999999\r\nk=-99999999999\r\nl=-\r\nm=1.9\r\n");
    // The number is read up to the first character that does not fit, so "12abc" gives 12, "1.9"
    // gives 1, and "abc" or a bare "-" gives 0. Numbers too large for 32 bits stop at the nearest
    // limit.
    std::pair<const char*, int32_t> cases[] = {
        {"a", 1},  {"b", 1}, {"c", 0}, {"d", 35},      {"e", -7},      {"f", 4}, {"g", 12},
        {"h", 0},  {"i", 0}, {"j", INT32_MAX},         {"k", INT32_MIN}, {"l", 0}, {"m", 1},
    };
    testsupport::MessageLog messages;
    for (auto [key, expected] : cases) EXPECT_EQ(DefaultInt(key), expected) << key;
    EXPECT_TRUE(messages.calls.empty());
    // A missing key also counts as 0, but unlike unreadable text such as "abc" it is reported.
    EXPECT_EQ(DefaultInt("missing"), 0);
    EXPECT_EQ(messages.calls.size(), 1u);
}

TEST(ShippedDefaults, GiveTheFirstRunSettings) {
    testsupport::MessageLog messages;
    ResourceBlob blob = FindResourceBlob("CustomData", 153);
    ASSERT_NE(blob.data, nullptr);
    ParseDefaults(blob.data, blob.size);

    Settings settings;
    // Marker values that show whether LoadDefaults touches the desktop entry. It also leaves
    // currentMode at the shipped 3 although useDesktopMode is 1; the desktop mode is chosen later,
    // in LoadSettings.
    settings.videoModes[kDesktopMode] = {1, 2, 3};
    LoadDefaults(settings);
    EXPECT_EQ(settings.currentMode, 3);
    EXPECT_EQ(settings.gamma, 3.0f);
    EXPECT_EQ(settings.showFps, 0);
    EXPECT_EQ(settings.showTime, 1);
    EXPECT_EQ(settings.exitOnMouseMove, 0);
    EXPECT_EQ(settings.soundEffectsEnabled, 1);
    EXPECT_EQ(settings.musicEnabled, 1);
    EXPECT_EQ(settings.musicVolume, 35.0f);
    EXPECT_EQ(settings.volume, 35.0f);
    EXPECT_EQ(settings.useDesktopMode, 1);
    EXPECT_EQ(settings.clock24h, 0);
    EXPECT_EQ(settings.videoModes[kDesktopMode].bitsPerPixel, 3);  // left alone
    EXPECT_TRUE(messages.calls.empty());

    ParseEmbeddedDefaults();
    EXPECT_EQ(gWebSiteUrl, "https://tindervale.example/");
    EXPECT_TRUE(messages.calls.empty());
}

}  // namespace
