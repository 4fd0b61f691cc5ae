// The music in real saver runs: the shipped music plays looped at the stored volume, SIGTERM
// ends the run through the normal shutdown, and with music off the library is never loaded.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/inotify.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "tests/sound/sound_fixture.h"
#include "tests/support/saver_process.h"
#include "tests/support/x_input.h"

namespace {

using namespace soundtest;
namespace fs = std::filesystem;

std::vector<uint8_t> ShippedMusic() {
    std::ifstream in(fs::path(TV_ASSETS_DIR) / "main/Music/music.ogg", std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

// A config folder of the test's own, holding the given registry lines.
std::string ConfigWith(const std::string& name, const std::string& values) {
    fs::path home = fs::path(PrivateTempDir()) / name;
    fs::create_directories(home / "Quorvane/Tindervale");
    std::ofstream(home / "Quorvane/Tindervale/registry.reg")
        << "REGEDIT4\n\n[HKEY_CURRENT_USER\\Software\\Quorvane\\Tindervale]\n"
        << "\"Resolution:\"=dword:0000000a\n\"Usemon:\"=dword:00000001\n\"Gamma:\"=dword:00000003\n"
        << values;
    return home.string();
}

TEST(SaverMusic, LoopsTheShippedMusicAtTheStoredVolume) {
    const std::vector<uint8_t> music = ShippedMusic();
    ASSERT_FALSE(music.empty());
    const std::vector<int16_t> period = Scaled(DecodeReference(music), 35);
    const size_t twoLoops = period.size() * 2 * sizeof(int16_t);

    const std::string disk = PrivateTempDir() + "/saver-audio.raw";
    std::remove(disk.c_str());
    const std::string config = ConfigWith("music-on", "\"Enable music:\"=dword:00000001\n"
                                                      "\"Sound volume:\"=dword:00000023\n");
    pid_t pid = testsupport::SpawnSaver(
        {"/s"}, {"XDG_CONFIG_HOME=" + config, "TMPDIR=" + PrivateTempDir(), "SDL_AUDIODRIVER=disk",
                 "SDL_DISKAUDIOFILE=" + disk, "SDL_DISKAUDIODELAY=1"});
    ASSERT_GT(pid, 0);
    // Two lengths of the music, and room for the silence the device plays while the music is
    // still being decoded: it has started over at least once.
    const bool looped = WaitFor([&] { return FileSize(disk) > twoLoops * 3 / 2; }, std::chrono::seconds(180));
    EXPECT_TRUE(LibraryFiles().empty());  // the library file is gone once it is loaded
    kill(pid, SIGTERM);
    EXPECT_EQ(testsupport::ExitStatusWithin(pid, 60000), 1);  // the signal only asks the main loop to end
    ASSERT_TRUE(looped);

    std::ifstream in(disk, std::ios::binary);
    std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::vector<int16_t> written(bytes.size() / 2);
    std::memcpy(written.data(), bytes.data(), written.size() * 2);
    EXPECT_GE(FindPeriods(written, period).count, 2);
    EXPECT_TRUE(LibraryFiles().empty());
    std::remove(disk.c_str());
}

TEST(SaverMusic, MusicOffNeverLoadsTheLibrary) {
    const std::string tmp = PrivateTempDir() + "/music-off-tmp";
    fs::create_directories(tmp);
    const int watch = inotify_init1(IN_NONBLOCK);
    ASSERT_GE(watch, 0);
    ASSERT_GE(inotify_add_watch(watch, tmp.c_str(), IN_CREATE), 0);

    const std::string disk = tmp + "-audio.raw";
    std::remove(disk.c_str());
    testsupport::WindowWatch windows;
    pid_t pid = testsupport::SpawnSaver(
        {"/s"}, {"XDG_CONFIG_HOME=" + ConfigWith("music-off", "\"Enable music:\"=dword:00000000\n"),
                 "TMPDIR=" + tmp, "SDL_AUDIODRIVER=disk", "SDL_DISKAUDIOFILE=" + disk});
    ASSERT_GT(pid, 0);
    ASSERT_TRUE(windows.WaitForMappedWindow(pid, 30000));
    // The key is handled only in the main loop, after the music would have started.
    testsupport::MovePointer(10, 10);
    EXPECT_EQ(testsupport::PressKeyUntilExit(pid, testsupport::kKeyA), 1);

    EXPECT_FALSE(fs::exists(disk));
    alignas(inotify_event) char buffer[8192];
    for (ssize_t n; (n = read(watch, buffer, sizeof buffer)) > 0;) {
        for (char* p = buffer; p < buffer + n;) {
            auto* event = reinterpret_cast<inotify_event*>(p);
            EXPECT_NE(std::string(event->len ? event->name : "").rfind("bas", 0), 0u) << event->name;
            p += sizeof(inotify_event) + event->len;
        }
    }
    close(watch);
}

}  // namespace
