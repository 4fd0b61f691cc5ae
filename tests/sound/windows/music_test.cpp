// The music as the saver plays it on Windows: our library embedded as the saver carries it,
// written to a temporary file, loaded, played through the wave-out device (ALSA's file device
// under wine) and removed again; and what is left of such files when a run ends badly.
#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <memory>
#include <string>

#include "os/os.h"
#include "sound/sound.h"
#include "tests/sound/sound_fixture.h"

namespace {

using namespace soundtest;

struct Bytes {
    std::unique_ptr<uint8_t[]> data;
    uint32_t size = 0;
};
Bytes Tone() {
    const std::vector<uint8_t> ogg = MakeOgg(44100, 2, 8820);
    Bytes b{std::make_unique<uint8_t[]>(ogg.size()), uint32_t(ogg.size())};
    std::copy(ogg.begin(), ogg.end(), b.data.get());
    return b;
}

std::string InTemp(const std::string& name) { return PrivateTempDir() + "\\" + name; }

bool Exists(const std::string& path) { return GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

// A file as a crashed run leaves it: named by the system, with content.
std::string LeftBehind(const char* content) {
    const std::string path = os::CreateTempFile("bas");
    EXPECT_TRUE(os::WriteWholeFile(path, content, strlen(content)));
    return path;
}

std::string LibraryPath() {
    const std::vector<std::string> files = LibraryFiles();
    return files.size() == 1 ? InTemp(files[0]) : std::string();
}

class Music : public testing::Test {
protected:
    void SetUp() override {
        PrivateTempDir();
        for (const std::string& name : LibraryFiles()) DeleteFileA(InTemp(name).c_str());
        gSoundSystem = SoundSystem{};
    }
    void TearDown() override { CloseSoundSystem(); }
};

TEST_F(Music, PlaysAtTheSettingsVolumeAndLeavesNoFile) {
    DiskOutput device;
    StartMusic(nullptr, 35.9f, Tone);
    ASSERT_NE(gSoundSystem.libraryHandle, nullptr);
    ASSERT_TRUE(gSoundSystem.enabled);
    EXPECT_EQ(gSoundSystem.savedVolume, 100);
    EXPECT_EQ(gSoundSystem.api.getVolume(), 35);  // truncated, not rounded
    // The library lives in one file of the prefix while it is loaded.
    EXPECT_FALSE(LibraryPath().empty());
    EXPECT_TRUE(WaitFor([&] {
        const std::vector<int16_t> pcm = device.Read();
        return std::count_if(pcm.begin(), pcm.end(), [](int16_t v) { return v != 0; }) > 20000;
    })) << device.Bytes() << " bytes written";
    CloseSoundSystem();
    EXPECT_EQ(gSoundSystem.volume, 100);  // what was found at the start
    EXPECT_EQ(gSoundSystem.libraryHandle, nullptr);
    EXPECT_TRUE(LibraryFiles().empty());
}

TEST_F(Music, FilesOfCrashedRunsGoAtTheNextStartButNotThoseInUse) {
    const std::string stale = LeftBehind("a library of a run that crashed");
    const std::string named = os::CreateTempFile("bas");  // named by a copy this moment, still empty
    const std::string held = LeftBehind("a file some other program holds");
    HANDLE holder = CreateFileA(held.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(holder, INVALID_HANDLE_VALUE);

    ASSERT_TRUE(LoadAudioLibrary());
    EXPECT_FALSE(Exists(stale));
    EXPECT_TRUE(Exists(named));
    EXPECT_TRUE(Exists(held));
    CloseHandle(holder);

    // A second copy starting now sweeps too: the loaded library is not its to remove.
    const std::vector<std::string> loaded = LibraryFiles();
    void* second = os::OpenLibraryFromBytes(reinterpret_cast<const unsigned char*>("not a library"), 13);
    EXPECT_EQ(second, nullptr);
    const std::vector<std::string> now = LibraryFiles();
    for (const std::string& file : loaded) {
        if (InTemp(file) == held || InTemp(file) == named) continue;  // no longer held: fair game
        EXPECT_NE(std::find(now.begin(), now.end(), file), now.end()) << file;
    }
    CloseSoundSystem();
    DeleteFileA(named.c_str());
    EXPECT_TRUE(LibraryFiles().empty());
}

// A library file that something still holds when the saver ends cannot be deleted then:
// the system is asked to delete it at its next start.
TEST_F(Music, AFileStillHeldAtTheEndIsLeftToTheNextSystemStart) {
    ASSERT_TRUE(LoadAudioLibrary());
    const std::string path = LibraryPath();
    ASSERT_FALSE(path.empty());
    HANDLE holder = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(holder, INVALID_HANDLE_VALUE);
    CloseSoundSystem();
    EXPECT_TRUE(Exists(path));

    HKEY key = nullptr;
    ASSERT_EQ(RegOpenKeyExA(HKEY_LOCAL_MACHINE, "SYSTEM\\CurrentControlSet\\Control\\Session Manager", 0,
                            KEY_QUERY_VALUE, &key),
              ERROR_SUCCESS);
    DWORD size = 0;
    RegQueryValueExA(key, "PendingFileRenameOperations", nullptr, nullptr, nullptr, &size);
    std::string pending(size, '\0');
    RegQueryValueExA(key, "PendingFileRenameOperations", nullptr, nullptr, reinterpret_cast<BYTE*>(pending.data()),
                     &size);
    RegCloseKey(key);
    std::string lower = pending, wanted = path;
    for (std::string* s : {&lower, &wanted}) std::transform(s->begin(), s->end(), s->begin(), ::tolower);
    EXPECT_NE(lower.find(wanted), std::string::npos) << "not scheduled for deletion: " << path;

    CloseHandle(holder);
    DeleteFileA(path.c_str());
}

}  // namespace
