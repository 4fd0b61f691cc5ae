// The program side: the loader and the sound system, over a recording stand-in library and
// over our real one, each embedded as the library resource.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <regex>

#include "os/os.h"
#include "sound/sound.h"
#include "tests/sound/sound_fixture.h"

namespace {

using namespace soundtest;

// The copies embedded in this program; one of them is made the library resource.
enum : int32_t { kFake = 901, kFakeWithoutStop = 902, kReal = 903, kNotALibrary = 904, kNone = 0 };

// One table, registered once, whose last entry is the library resource or, for kNone, an
// entry under an id nobody asks for.
void UseLibrary(int32_t id) {
    // Static because the registered table is this very object: the assignments below swap the
    // library without registering again.
    static os::ResourceEntry library{"BASS", -1, nullptr, nullptr};
    static const bool registered = (os::RegisterResources(&library, 1), true);
    (void)registered;
    // Reset first, so that kNone, or an id that is not embedded, does not leave the library of the
    // previous call in place.
    library = {"BASS", -1, nullptr, nullptr};
    if (const os::ResourceEntry* e = id == kNone ? nullptr : os::FindEmbeddedResource("BASS", id)) {
        library = {"BASS", kAudioLibraryResourceId, e->begin, e->end};
    }
}

// What an asset read gives.
struct Bytes {
    std::unique_ptr<uint8_t[]> data;
    uint32_t size = 0;
};
// Makes a new buffer for each read, since the unique_ptr hands ownership to whoever asked for the
// asset.
Bytes Copy(const std::vector<uint8_t>& from) {
    Bytes b{std::make_unique<uint8_t[]>(from.size()), uint32_t(from.size())};
    std::copy(from.begin(), from.end(), b.data.get());
    return b;
}

const std::string& LogPath() {
    static const std::string path = PrivateTempDir() + "/fake-calls.txt";
    return path;
}
// A log that does not exist reads as an empty string, so after ClearCalls a result of "" means
// that nothing was recorded.
std::string Calls() {
    std::ifstream in(LogPath());
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}
void ClearCalls() { std::remove(LogPath().c_str()); }
void Note(const char* text) { std::ofstream(LogPath(), std::ios::app) << text << ";"; }

// The stand-in records where it was loaded from; the rest of the log is compared whole.
std::string CallsAfterLoad(std::string* loadedFrom = nullptr) {
    std::string calls = Calls();
    std::smatch m;
    static const std::regex loaded(R"(^Loaded\(([^,]*),([0-7-]+)\);)");
    // This text equals no expected call list, so a missing load fails the comparison and shows the
    // log as it was.
    if (!std::regex_search(calls, m, loaded)) return "not loaded: " + calls;
    if (loadedFrom) *loadedFrom = m[1].str() + " " + m[2].str();
    return m.suffix();
}

class SoundSystemTest : public testing::Test {
protected:
    void SetUp() override {
        // Called for its effect: the first call points TMPDIR at the private directory.
        PrivateTempDir();
        gSoundSystem = SoundSystem{};
        ClearCalls();
        setenv("FAKE_AUDIO_LOG", LogPath().c_str(), 1);
        // The environment outlasts a test, so answers set by an earlier one are removed here.
        for (const char* name : {"FAKE_AUDIO_INIT", "FAKE_AUDIO_ERROR", "FAKE_AUDIO_VOLUME", "FAKE_AUDIO_ACTIVE"}) {
            unsetenv(name);
        }
        // Also undoes the driver choice of an earlier test, such as the one a DiskOutput makes.
        setenv("SDL_AUDIODRIVER", "dummy", 1);
    }
    void TearDown() override {
        CloseSoundSystem();
        // The message is evaluated only when the check fails, so index 0 is never taken from an
        // empty list.
        EXPECT_TRUE(LibraryFiles().empty()) << LibraryFiles()[0];
        UseLibrary(kNone);
    }
    static void StartFakeMusic(float volume) {
        StartMusic(nullptr, volume, [] {
            Note("Read");
            return Copy({1, 2, 3});
        });
    }
};

TEST_F(SoundSystemTest, MusicStartsAndStopsInOrder) {
    UseLibrary(kFake);
    StartFakeMusic(35.9f);
    std::string loadedFrom;
    EXPECT_EQ(CallsAfterLoad(&loadedFrom),
              "Init(1,44100,4);Start();GetVolume();SetVolume(100);Set3DFactors(-1,1,-1);Apply3D();"
              "Read;SampleLoad(1,0,3,1,0);ChannelIsActive(0);SampleGetChannel(7,0);ChannelPlay(77,1);"
              "ChannelSetFlags(7,4);SetVolume(35);");
    // Loaded from an anonymous memory file: there is no file to leave behind.
    EXPECT_TRUE(std::regex_match(loadedFrom, std::regex("/memfd:bas \\(deleted\\) [0-7]+"))) << loadedFrom;
    EXPECT_TRUE(LibraryFiles().empty());

    // A reference to the global, so the checks after closing see the changed state.
    const SoundSystem& sound = gSoundSystem;
    EXPECT_EQ(sound.enabled, 1);
    EXPECT_EQ(sound.use3D, 1);
    EXPECT_EQ(sound.savedVolume, 80);
    EXPECT_EQ(sound.volume, 35);
    EXPECT_EQ(sound.musicSample, 0);
    ASSERT_EQ(sound.samples.size(), 1u);
    EXPECT_EQ(sound.samples[0].handle, 7u);
    EXPECT_EQ(sound.samples[0].loaded, 1);
    EXPECT_EQ(sound.samples[0].channel, 77u);

    ClearCalls();
    CloseSoundSystem();
    EXPECT_EQ(Calls(), "SetVolume(80);SampleStop(7);SampleFree(7);Stop();Free();");
    EXPECT_EQ(sound.enabled, 0);
    EXPECT_EQ(sound.volume, 80);
    EXPECT_EQ(sound.libraryHandle, nullptr);
    ClearCalls();
    CloseSoundSystem();  // a second time does nothing
    EXPECT_EQ(Calls(), "");
}

// BASS_Init returns 0 in both cases and the error code alone makes the difference. With 21 the
// device stays enabled without 3D; GetVolume is skipped, and closing sets volume 0. With 3 the
// music is still loaded and played, but no volume call is made and closing calls nothing in the
// library, though the handle is still cleared.
TEST_F(SoundSystemTest, DeviceThatDoesNotOpen) {
    struct Case {
        const char* error;
        int32_t enabled, use3D;
        const char* start;
        const char* close;
    };
    const Case cases[] = {
        // No 3D support: the device counts as usable, so the volume calls are still made
        // (the library refuses them).
        {"21", 1, 0,
         "Init(1,44100,4);ErrorGetCode();Set3DFactors(-1,1,-1);Apply3D();Read;SampleLoad(1,0,3,1,0);"
         "ChannelIsActive(0);SampleGetChannel(7,0);ChannelPlay(77,1);ChannelSetFlags(7,4);SetVolume(35);",
         "SetVolume(0);SampleStop(7);SampleFree(7);Stop();Free();"},
        {"3", 0, 1,
         "Init(1,44100,4);ErrorGetCode();Set3DFactors(-1,1,-1);Apply3D();Read;SampleLoad(1,0,3,1,0);"
         "ChannelIsActive(0);SampleGetChannel(7,0);ChannelPlay(77,1);ChannelSetFlags(7,4);",
         ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.error);
        gSoundSystem = SoundSystem{};
        // CallsAfterLoad expects the load record at the head of the log, so each case clears the
        // log and loads the library anew.
        ClearCalls();
        setenv("FAKE_AUDIO_INIT", "0", 1);
        setenv("FAKE_AUDIO_ERROR", c.error, 1);
        UseLibrary(kFake);
        StartFakeMusic(35);
        EXPECT_EQ(CallsAfterLoad(), c.start);
        EXPECT_EQ(gSoundSystem.enabled, c.enabled);
        EXPECT_EQ(gSoundSystem.use3D, c.use3D);
        ClearCalls();
        CloseSoundSystem();
        EXPECT_EQ(Calls(), c.close);
        EXPECT_EQ(gSoundSystem.libraryHandle, nullptr);
    }
}

TEST_F(SoundSystemTest, PlaySampleGuards) {
    UseLibrary(kFake);
    OpenSoundDevice(nullptr);
    const uint8_t bytes[3] = {1, 2, 3};
    // The indexes are asserted because the table below refers to these two records as 0 and 1.
    ASSERT_EQ(LoadSampleFromMemory(bytes, 3), 0);
    ASSERT_EQ(LoadSampleFromMemory(bytes, 0), 1);  // fails, and still gets a record
    EXPECT_EQ(gSoundSystem.samples[1].loaded, 0);
    struct Case {
        int32_t index;
        bool loop;
        const char* active;
        const char* calls;
    };
    // The order of the rows matters: the fifth plays sample 0 and so stores channel 77, which the
    // last row asks about. A channel reported active ends the call after that one question.
    // Looping shows as flag 4, no looping as 0.
    const Case cases[] = {
        {-1, true, "0", ""},
        {2, true, "0", ""},
        {1, true, "0", ""},  // not loaded
        {0, true, "1", "ChannelIsActive(0);"},
        {0, false, "0", "ChannelIsActive(0);SampleGetChannel(7,0);ChannelPlay(77,1);ChannelSetFlags(7,0);"},
        {0, true, "1", "ChannelIsActive(77);"},  // asks about the channel it last played on
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.index << " " << c.active);
        setenv("FAKE_AUDIO_ACTIVE", c.active, 1);
        ClearCalls();
        PlaySample(c.index, c.loop);
        EXPECT_EQ(Calls(), c.calls);
    }
}

// Converting a NaN to an integer is undefined in C++, so it has to be caught before the cast; the
// expected result is 0.
TEST_F(SoundSystemTest, SettingsVolumeIsTruncatedAndKeptInRange) {
    const std::pair<float, const char*> cases[] = {
        {35.9f, "SetVolume(35);"}, {0.99f, "SetVolume(0);"}, {100.0f, "SetVolume(100);"},
        {250.0f, "SetVolume(100);"}, {-3.0f, "SetVolume(0);"}, {std::nanf(""), "SetVolume(0);"},
    };
    for (auto [volume, call] : cases) {
        SCOPED_TRACE(volume);
        gSoundSystem = SoundSystem{};
        UseLibrary(kFake);
        StartFakeMusic(volume);
        const std::string calls = Calls();
        // The log keeps growing from case to case, so only its end, written by this case's start,
        // is compared.
        EXPECT_TRUE(calls.ends_with(std::string("ChannelSetFlags(7,4);") + call)) << calls;
        CloseSoundSystem();
    }
}

TEST_F(SoundSystemTest, AnUnusableLibraryLeavesTheSaverSilent) {
    // Three different failures: no resource at all, bytes that are not a library, and a library
    // that loads but lacks BASS_Stop.
    for (int32_t id : {int32_t(kNone), int32_t(kNotALibrary), int32_t(kFakeWithoutStop)}) {
        SCOPED_TRACE(id);
        gSoundSystem = SoundSystem{};
        ClearCalls();
        UseLibrary(id);
        StartFakeMusic(35);
        // Only the music asset is read; the library, if it loaded at all, is never called.
        EXPECT_EQ(CallsAfterLoad().find("Init"), std::string::npos) << Calls();
        EXPECT_EQ(gSoundSystem.enabled, 0);
        EXPECT_EQ(gSoundSystem.libraryHandle, nullptr);
        // A failed load still adds a record, so the music keeps its index and is only marked as
        // not loaded.
        ASSERT_EQ(gSoundSystem.samples.size(), 1u);
        EXPECT_EQ(gSoundSystem.samples[0].loaded, 0);
        CloseSoundSystem();
        EXPECT_TRUE(LibraryFiles().empty());
    }
}

TEST_F(SoundSystemTest, NoUsableTemporaryFolderIsNeeded) {
    // A temporary folder that cannot hold a file stands for one mounted without exec rights.
    const std::string saved = std::getenv("TMPDIR") ? std::getenv("TMPDIR") : "";
    setenv("TMPDIR", "/nonexistent-folder", 1);
    UseLibrary(kFake);
    StartFakeMusic(35);
    // Put back before the checks, so that nothing later in this program looks in the missing
    // folder. The log is unaffected, as SetUp had already fixed its path.
    setenv("TMPDIR", saved.c_str(), 1);
    EXPECT_EQ(gSoundSystem.enabled, 1);
    EXPECT_NE(gSoundSystem.libraryHandle, nullptr);
    EXPECT_TRUE(Calls().ends_with("SetVolume(35);")) << Calls();
}

TEST_F(SoundSystemTest, WithoutOpeningNothingIsLoaded) {
    UseLibrary(kFake);
    const uint8_t bytes[3] = {1, 2, 3};
    EXPECT_EQ(LoadSampleFromMemory(bytes, 3), 0);
    PlaySample(0, true);
    SetOutputVolume(35);
    CloseSoundSystem();
    // Loading alone would write a "Loaded" record, so an empty log shows that the library was not
    // even opened.
    EXPECT_EQ(Calls(), "");
    EXPECT_TRUE(LibraryFiles().empty());
}

// ---------------------------------------------------------------------------- real library
std::vector<uint8_t> Music() {
    // Encoded once, so the reference decode and the played music use the same bytes. 44100 / 5 is
    // 8820 frames, a fifth of a second, which keeps several loops short.
    static const auto ogg = MakeOgg(44100, 2, 44100 / 5);
    return ogg;
}

TEST_F(SoundSystemTest, RealLibraryLoopsTheMusicAtTheSettingsVolume) {
    const std::vector<int16_t> period = Scaled(DecodeReference(Music()), 35);
    // Must come before StartMusic: it replaces the dummy driver from SetUp, and the driver is
    // chosen when the device opens.
    DiskOutput disk;
    UseLibrary(kReal);
    StartMusic(nullptr, 35.9f, [] { return Copy(Music()); });
    ASSERT_EQ(gSoundSystem.enabled, 1);
    ASSERT_EQ(gSoundSystem.samples.at(0).loaded, 1);
    EXPECT_EQ(gSoundSystem.savedVolume, 100);
    // Two bytes per value times three periods. Leading silence counts towards this size, so the
    // check below asks for only two whole copies.
    ASSERT_TRUE(WaitFor([&] { return disk.Bytes() > period.size() * 2 * 3; }));
    // Closed before the file is read, so the device is no longer writing to it.
    CloseSoundSystem();
    EXPECT_EQ(gSoundSystem.libraryHandle, nullptr);
    // The device ran before the music was loaded, so the output starts with silence.
    EXPECT_GE(FindPeriods(disk.Read(), period).count, 2);
}

TEST_F(SoundSystemTest, RealLibraryWithoutADeviceLeavesTheSaverSilent) {
    // SDL has no driver of this name, so here the library itself loads and it is the device that
    // fails to open.
    setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
    UseLibrary(kReal);
    StartMusic(nullptr, 35.9f, [] { return Copy(Music()); });
    EXPECT_EQ(gSoundSystem.enabled, 0);
    EXPECT_EQ(gSoundSystem.musicSample, 0);
    ASSERT_EQ(gSoundSystem.samples.size(), 1u);
    EXPECT_EQ(gSoundSystem.samples[0].loaded, 0);
    EXPECT_EQ(gSoundSystem.volume, 100);  // never set
    CloseSoundSystem();
    EXPECT_EQ(gSoundSystem.libraryHandle, nullptr);
}

}  // namespace
