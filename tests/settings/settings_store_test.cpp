/*
 * Checks how settings pass between a Settings object and the text file that holds the registry
 * key. The fixture parses the shipped defaults first, because LoadSettings takes from them
 * whatever the file lacks. The tests then prepare a file or leave it out, load or save, and
 * compare the object, the raw text or both. A save replaces the file by renaming a new one over
 * it, so an unchanged inode number is the sign that a load only read.
 */
#include <gtest/gtest.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "settings/settings.h"
#include "tests/settings/test_support.h"

namespace fs = std::filesystem;

namespace {

// Ends in a newline so that value lines can be appended directly. The first-run test compares the
// whole file with it, so it must match the stored header byte for byte.
constexpr const char* kHead = "REGEDIT4\n\n[HKEY_CURRENT_USER\\Software\\Quorvane\\Tindervale]\n";

std::string ReadFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

// The structure starts zeroed, so a path that does not exist gives 0.
ino_t Inode(const fs::path& path) {
    struct stat info {};
    stat(path.c_str(), &info);
    return info.st_ino;
}

// Overwrites the file in place, unlike a save. The temporary stream is closed at the end of its
// statement, so the text is readable by the next line.
void WriteFile(const fs::path& path, std::string_view text) {
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << text;
}

// Each test runs with its own configuration folder and message log; the log lets a test assert
// that loading raised no message.
class SettingsStore : public ::testing::Test {
protected:
    // Has to come before any LoadSettings, which fills gaps from these parsed values.
    void SetUp() override {
        ResourceBlob blob = FindResourceBlob("CustomData", 153);
        ParseDefaults(blob.data, blob.size);
    }
    // The first-run tests count on this folder holding no registry file at the start.
    testsupport::ConfigFolder config_;
    testsupport::MessageLog messages_;
    // The size that the desktop entry of the mode table is expected to take.
    os::ScreenSize screen_ = os::PrimaryScreenSize();
};

TEST_F(SettingsStore, FirstRunStoresTheShippedDefaultsAndTheNextRunReadsThem) {
    Settings first;
    LoadSettings(first);
    // Compares the complete text, so names, order and number format are all fixed by it. The
    // numbers are hexadecimal: 0000000a is 10, the desktop entry, and 00000023 is a volume of 35.
    EXPECT_EQ(ReadFile(config_.RegistryFile()), std::string(kHead) +
                                                   "\"Resolution:\"=dword:0000000a\n"
                                                   "\"Gamma:\"=dword:00000003\n"
                                                   "\"Fps:\"=dword:00000000\n"
                                                   "\"Clock:\"=dword:00000001\n"
                                                   "\"ExitMM:\"=dword:00000000\n"
                                                   "\"Enable sound:\"=dword:00000001\n"
                                                   "\"Enable music:\"=dword:00000001\n"
                                                   "\"Music volume:\"=dword:00000023\n"
                                                   "\"Sound volume:\"=dword:00000023\n"
                                                   "\"Usemon:\"=dword:00000001\n"
                                                   "\"Style24h:\"=dword:00000000\n");
    EXPECT_EQ(first.currentMode, kDesktopMode);
    EXPECT_EQ(SelectedVideoMode(first).width, screen_.width);
    EXPECT_EQ(SelectedVideoMode(first).height, screen_.height);
    EXPECT_EQ(SelectedVideoMode(first).bitsPerPixel, 16);

    // The second run reads the values and writes nothing (a write would replace the file).
    std::string before = ReadFile(config_.RegistryFile());
    // Comparing the text alone would not notice a rewrite with equal contents; the inode does.
    ino_t inode = Inode(config_.RegistryFile());
    Settings second;
    LoadSettings(second);
    EXPECT_EQ(second.currentMode, kDesktopMode);
    EXPECT_EQ(second.gamma, 3.0f);
    EXPECT_EQ(second.showFps, 0);
    EXPECT_EQ(second.showTime, 1);
    EXPECT_EQ(second.exitOnMouseMove, 0);
    EXPECT_EQ(second.soundEffectsEnabled, 1);
    EXPECT_EQ(second.musicEnabled, 1);
    EXPECT_EQ(second.musicVolume, 35.0f);
    EXPECT_EQ(second.volume, 35.0f);
    EXPECT_EQ(second.useDesktopMode, 1);
    EXPECT_EQ(second.clock24h, 0);
    EXPECT_EQ(Inode(config_.RegistryFile()), inode);
    EXPECT_EQ(ReadFile(config_.RegistryFile()), before);
    EXPECT_TRUE(messages_.calls.empty());
}

TEST_F(SettingsStore, TheElevenValuesReplaceTheFileOnce) {
    // Each replacement writes a temporary file of its own and renames it over the key's
    // file; one replacement means a kill can only leave the key as it was or complete.
    fs::create_directories(config_.RegistryFile().parent_path());
    // Non-blocking, so that the reading loop below ends once the queue is empty instead of waiting
    // for more events.
    const int watch = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    ASSERT_GE(watch, 0);
    // The directory is watched, not the file, because each replacement starts under a new name.
    // The final rename is no IN_CREATE event, so a replacement is counted once. The directory has
    // to exist before it can be watched.
    ASSERT_GE(inotify_add_watch(watch, config_.RegistryFile().parent_path().c_str(), IN_CREATE), 0);
    Settings first;
    LoadSettings(first);  // the first run: the defaults written back
    int replacements = 0;
    // The bytes are read through an inotify_event pointer, so the buffer needs that type's
    // alignment.
    alignas(inotify_event) char buffer[4096];
    for (ssize_t n; (n = read(watch, buffer, sizeof buffer)) > 0;) {
        for (char* p = buffer; p < buffer + n;) {
            const auto* event = reinterpret_cast<const inotify_event*>(p);
            // An event without a name has length 0, and its name must not be read.
            if (event->len && std::string_view(event->name).starts_with(".registry.")) ++replacements;
            // Events vary in size: a fixed header, then as many name bytes as len says, padding
            // included.
            p += sizeof(inotify_event) + event->len;
        }
    }
    close(watch);
    // The key's file is made first (empty), then filled.
    EXPECT_EQ(replacements, 2);
    Settings second;
    LoadSettings(second);
    EXPECT_EQ(second.gamma, 3.0f);
}

TEST_F(SettingsStore, ASpecialFileAtTheRegistryPathGivesTheDefaults) {
    fs::create_directories(config_.RegistryFile().parent_path());
    // Opening a FIFO for reading normally blocks until someone opens it for writing, so a plain
    // open would hang the test.
    ASSERT_EQ(mkfifo(config_.RegistryFile().c_str(), 0600), 0);
    Settings settings;
    LoadSettings(settings);  // must not wait for a writer to the FIFO
    EXPECT_EQ(settings.gamma, 3.0f);
    // The write-back of the defaults has put an ordinary file in the FIFO's place.
    EXPECT_TRUE(fs::is_regular_file(config_.RegistryFile()));
}

TEST_F(SettingsStore, FloatsAreStoredAsTheirIntegerPart) {
    Settings chosen;
    chosen.currentMode = 5;
    chosen.gamma = 74 * 0.04f;  // 2.96 from the dialog's slider
    // Cut, not rounded: 35.9 is stored as 35, which is 23 in hexadecimal.
    chosen.volume = 35.9f;
    // Below the range, so it is stored as 0 and not as a wrapped-round unsigned number.
    chosen.musicVolume = -3;
    chosen.exitOnMouseMove = 1;
    chosen.clock24h = 7;  // any non-zero byte is a set switch
    SaveSettings(chosen);
    std::string text = ReadFile(config_.RegistryFile());
    EXPECT_NE(text.find("\"Gamma:\"=dword:00000002\n"), std::string::npos);
    EXPECT_NE(text.find("\"Sound volume:\"=dword:00000023\n"), std::string::npos);
    EXPECT_NE(text.find("\"Music volume:\"=dword:00000000\n"), std::string::npos);
    EXPECT_NE(text.find("\"Style24h:\"=dword:00000001\n"), std::string::npos);

    Settings loaded;
    // The fractions are lost for good: the values come back as whole numbers.
    LoadSettings(loaded);
    EXPECT_EQ(loaded.currentMode, 5);
    EXPECT_EQ(loaded.gamma, 2.0f);
    EXPECT_EQ(loaded.volume, 35.0f);
    EXPECT_EQ(loaded.exitOnMouseMove, 1);
    EXPECT_EQ(loaded.clock24h, 1);
    EXPECT_EQ(SelectedVideoMode(loaded).width, 1280);
}

TEST_F(SettingsStore, TheDesktopSizeServesTheDesktopSettingAndAnyIndexOutsideTheTable) {
    // The stored index, the stored desktop switch, and the mode that loading must give. Index 3 is
    // valid, yet with the switch on it gives way to the desktop entry; 10 is that entry itself,
    // and 42 and 0xFFFFFFFF lie outside the table.
    struct Case {
        uint32_t resolution;
        uint32_t usemon;
        int32_t mode;
    } cases[] = {
        {3, 0, 3}, {9, 0, 9}, {3, 1, kDesktopMode}, {10, 0, kDesktopMode},
        {42, 0, kDesktopMode}, {0xFFFFFFFF, 0, kDesktopMode},
    };
    for (const Case& c : cases) {
        char text[200];
        std::snprintf(text, sizeof text, "%s\"Resolution:\"=dword:%08x\n\"Usemon:\"=dword:%08x\n", kHead,
                      c.resolution, c.usemon);
        WriteFile(config_.RegistryFile(), text);
        Settings settings;
        LoadSettings(settings);
        EXPECT_EQ(settings.currentMode, c.mode) << c.resolution;
        // Loading must also have filled the desktop entry with the screen's size; for a fixed mode
        // there is nothing more to check.
        if (c.mode == kDesktopMode) {
            EXPECT_EQ(settings.videoModes[kDesktopMode].width, screen_.width);
            EXPECT_EQ(settings.videoModes[kDesktopMode].height, screen_.height);
            EXPECT_EQ(settings.videoModes[kDesktopMode].bitsPerPixel, 16);
        }
    }
}

TEST_F(SettingsStore, ADamagedOrPartialKeyFallsBackSafely) {
    // No readable "Resolution:": the defaults, written over the damaged file.
    WriteFile(config_.RegistryFile(), "REGEDIT4\n[HKEY_CURRENT_USER\\Software\\Quorvane\\Tindervale]\n"
                                      "\"Resolution:\"=dwo");
    // The value breaks off in the middle of its type, so the line counts as missing.
    Settings settings;
    LoadSettings(settings);
    EXPECT_EQ(settings.gamma, 3.0f);
    EXPECT_NE(ReadFile(config_.RegistryFile()).find("\"Resolution:\"=dword:0000000a\n"), std::string::npos);

    // Values out of range are held to it; the missing ones come from the defaults.
    WriteFile(config_.RegistryFile(), std::string(kHead) + "\"Resolution:\"=dword:00000002\n"
                                                          "\"Gamma:\"=dword:ffffffff\n"
                                                          "\"Usemon:\"=dword:00000000\n"
                                                          "\"Sound volume:\"=dword:000003e8\n");
    // Loads into the object used before, so each field has to be set again, from the file or from
    // the defaults.
    LoadSettings(settings);
    EXPECT_EQ(settings.currentMode, 2);
    // ffffffff is taken as a large unsigned number and held to 4; read as -1 it would have ended
    // at 0.
    EXPECT_EQ(settings.gamma, 4.0f);
    // 3e8 is 1000, held to 100.
    EXPECT_EQ(settings.volume, 100.0f);
    EXPECT_EQ(settings.musicEnabled, 1);
    EXPECT_EQ(settings.showTime, 1);
    EXPECT_TRUE(messages_.calls.empty());
}

TEST_F(SettingsStore, AKeyThatIsThereKeepsEveryValueItHasAndGainsOnlyTheMissingOnes) {
    // No "Resolution:": not a first run. Gamma 1, volume 0x50 and the 24-hour clock stay.
    const std::string mine = std::string(kHead) + "\"Gamma:\"=dword:00000001\n"
                                                  "\"Sound volume:\"=dword:00000050\n"
                                                  "\"Style24h:\"=dword:00000001\n"
                                                  "\"Usemon:\"=dword:00000000\n"
                                                  "; a note of the user's\n";
    // Four values and a comment line, so the other values have to be added without disturbing
    // these.
    WriteFile(config_.RegistryFile(), mine);
    Settings settings;
    LoadSettings(settings);
    EXPECT_EQ(settings.gamma, 1.0f);
    EXPECT_EQ(settings.volume, 80.0f);
    EXPECT_EQ(settings.clock24h, 1);
    EXPECT_EQ(settings.useDesktopMode, 0);
    EXPECT_EQ(settings.currentMode, 3);  // the default video mode, the desktop rule being off
    EXPECT_EQ(settings.musicEnabled, 1);
    const std::string after = ReadFile(config_.RegistryFile());
    // The note is cut off both sides of the comparison: it must survive, but where it stands among
    // the added lines is left open.
    EXPECT_EQ(after.substr(0, mine.size() - std::string("; a note of the user's\n").size()),
              mine.substr(0, mine.size() - std::string("; a note of the user's\n").size()))
        << "the lines that were there stay as they were:\n" << after;
    EXPECT_NE(after.find("; a note of the user's"), std::string::npos);
    EXPECT_NE(after.find("\"Resolution:\"=dword:00000003\n"), std::string::npos);
    EXPECT_NE(after.find("\"Enable music:\"=dword:00000001\n"), std::string::npos);
    // The default gamma must not appear as a second line beside the user's own.
    EXPECT_EQ(after.find("\"Gamma:\"=dword:00000003"), std::string::npos);
    EXPECT_FALSE(fs::exists(config_.RegistryFile().string() + ".bad")) << "nothing of the user's was replaced";

    // A value of another type is replaced by its default: the file as it was is kept aside.
    const std::string typed = std::string(kHead) + "\"Resolution:\"=dword:00000002\n"
                                                   "\"Usemon:\"=dword:00000000\n"
                                                   "\"Gamma:\"=hex:01,00,00,00\n";
    // Here the gamma is present but as bytes, not as a number, so it cannot be kept as it is.
    WriteFile(config_.RegistryFile(), typed);
    LoadSettings(settings);
    EXPECT_EQ(settings.currentMode, 2);
    EXPECT_EQ(settings.gamma, 3.0f);
    // The copy holds the whole earlier text, not just the line that was replaced.
    EXPECT_EQ(ReadFile(config_.RegistryFile().string() + ".bad"), typed);
    EXPECT_TRUE(messages_.calls.empty());

    // A complete key is only read.
    const ino_t inode = Inode(config_.RegistryFile());
    // The load before this one added the missing values, so now nothing is left to write and the
    // inode must stay.
    LoadSettings(settings);
    EXPECT_EQ(Inode(config_.RegistryFile()), inode);
}

TEST_F(SettingsStore, TemporariesOfAKilledSaveAreRemovedAtStart) {
    // A complete key, so loading writes nothing, and what a save killed a moment ago left.
    WriteFile(config_.RegistryFile(), std::string(kHead) + "\"Resolution:\"=dword:00000002\n"
                                                          "\"Gamma:\"=dword:00000003\n"
                                                          "\"Fps:\"=dword:00000000\n"
                                                          "\"Clock:\"=dword:00000001\n"
                                                          "\"ExitMM:\"=dword:00000000\n"
                                                          "\"Enable sound:\"=dword:00000001\n"
                                                          "\"Enable music:\"=dword:00000001\n"
                                                          "\"Music volume:\"=dword:00000023\n"
                                                          "\"Sound volume:\"=dword:00000023\n"
                                                          "\"Usemon:\"=dword:00000000\n"
                                                          "\"Style24h:\"=dword:00000000\n");
    // Has the .registry. prefix that the temporary files of a save carry, as counted in the
    // inotify test.
    const fs::path left = config_.RegistryFile().parent_path() / ".registry.k1LLed";
    WriteFile(left, "REGEDIT4\n\"Gam");
    const ino_t inode = Inode(config_.RegistryFile());
    Settings settings;
    // Loading alone has to clear the leftover; no save follows that could do it.
    LoadSettings(settings);
    // The real file was not touched by the cleaning.
    EXPECT_EQ(Inode(config_.RegistryFile()), inode);
    EXPECT_FALSE(fs::exists(left));
}

TEST_F(SettingsStore, TheRenderScaleIsReadAndASaveKeepsIt) {
    Settings settings;
    LoadSettings(settings);  // the first run: no scale in the key, so auto
    // Auto is represented by 0, and the first run leaves the line out of the file altogether.
    EXPECT_EQ(settings.renderScalePercent, 0u);
    EXPECT_EQ(ReadFile(config_.RegistryFile()).find("Render scale"), std::string::npos);

    WriteFile(config_.RegistryFile(), std::string(kHead) + "\"Resolution:\"=dword:00000002\n"
                                                          "\"Render scale:\"=dword:00000032\n");
    LoadSettings(settings);
    // Hexadecimal 32 is 50 percent.
    EXPECT_EQ(settings.renderScalePercent, 50u);
    settings.gamma = 1;
    // Gamma is the only field changed, so the scale has to travel through the Settings object and
    // be written back.
    SaveSettings(settings);  // as the dialog's OK does
    EXPECT_NE(ReadFile(config_.RegistryFile()).find("\"Render scale:\"=dword:00000032\n"), std::string::npos);

    // A stored 0 is auto, as a key without the line is.
    WriteFile(config_.RegistryFile(), std::string(kHead) + "\"Resolution:\"=dword:00000002\n"
                                                          "\"Render scale:\"=dword:00000000\n");
    LoadSettings(settings);
    EXPECT_EQ(settings.renderScalePercent, 0u);
    WriteFile(config_.RegistryFile(), std::string(kHead) + "\"Resolution:\"=dword:00000002\n");
    // Puts an old value into the object on purpose: a load that merely skipped the missing line
    // would leave 50 here instead of returning to auto.
    settings.renderScalePercent = 50;
    LoadSettings(settings);
    EXPECT_EQ(settings.renderScalePercent, 0u);
}

}  // namespace
