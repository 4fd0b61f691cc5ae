// The music of a real saver run under wine: Tindervale.scr /s with the shipped defaults
// (music on) plays into ALSA's file device, and once it has ended no copy of the audio
// library is left in the temporary folder; a copy that a killed run left is removed by the
// next start.
#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <iterator>
#include <string>

#include "tests/sound/sound_fixture.h"
#include "tests/support/windows/saver_path.h"
#include "tests/support/windows/saver_process.h"

namespace {

using namespace soundtest;

struct Found {
    DWORD process = 0;
    HWND window = nullptr;
};

BOOL CALLBACK FindVisibleWindow(HWND window, LPARAM parameter) {
    auto* found = reinterpret_cast<Found*>(parameter);
    DWORD owner = 0;
    GetWindowThreadProcessId(window, &owner);
    if (owner != found->process || !IsWindowVisible(window)) return TRUE;
    found->window = window;
    return FALSE;
}

// The Linux process whose command line holds `marker`, or 0. Wine gives a process the
// command line it was started with, and the Linux side sees it in /proc.
unsigned long LinuxProcessWith(const std::string& marker) {
    WIN32_FIND_DATAA found;
    HANDLE search = FindFirstFileA("Z:\\proc\\*", &found);
    if (search == INVALID_HANDLE_VALUE) return 0;
    unsigned long pid = 0;
    do {
        const std::string name = found.cFileName;
        if (name.find_first_not_of("0123456789") != std::string::npos) continue;
        std::ifstream in("Z:\\proc\\" + name + "\\cmdline", std::ios::binary);
        const std::string line{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
        if (line.find(marker) != std::string::npos) pid = std::stoul(name);
    } while (!pid && FindNextFileA(search, &found));
    FindClose(search);
    return pid;
}

// Starts a command on the Linux side (wine starts the host's programs too). Such a process
// gives no handle to wait on: the caller waits for what it does.
bool StartOnLinux(const std::string& command) {
    std::string line = "sh -c \"" + command + "\"";
    STARTUPINFOA startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process{};
    if (!CreateProcessA("Z:\\bin\\sh", line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup,
                        &process))
        return false;
    if (process.hProcess) CloseHandle(process.hProcess);
    if (process.hThread) CloseHandle(process.hThread);
    return true;
}

TEST(SaverMusic, PlaysAndLeavesNoLibraryFileBehind) {
    PrivateTempDir();  // the saver inherits this folder as its temporary one
    ASSERT_TRUE(LibraryFiles().empty());
    RegDeleteTreeA(HKEY_CURRENT_USER, "Software\\Quorvane\\Tindervale");  // a first run: music on
    DiskOutput device;
    DeleteFileA(device.path.c_str());

    const std::string saver = SaverPath();
    std::string line = "\"" + saver + "\" /s";
    STARTUPINFOA startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process{};
    ASSERT_TRUE(CreateProcessA(saver.c_str(), line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup,
                               &process));
    const bool played = WaitFor(
        [&] {
            const std::vector<int16_t> pcm = device.Read();
            return std::count_if(pcm.begin(), pcm.end(), [](int16_t v) { return v != 0; }) > 44100;
        },
        std::chrono::seconds(90));
    EXPECT_TRUE(played) << device.Bytes() << " bytes written";
    EXPECT_EQ(LibraryFiles().size(), 1u);  // the library, while the saver runs

    Found found{process.dwProcessId, nullptr};
    EnumWindows(FindVisibleWindow, reinterpret_cast<LPARAM>(&found));
    ASSERT_NE(found.window, nullptr);
    PostMessageA(found.window, WM_CLOSE, 0, 0);
    EXPECT_EQ(WaitForSingleObject(process.hProcess, 60'000), WAIT_OBJECT_0);
    CloseHandle(process.hProcess);
    CloseHandle(process.hThread);
    EXPECT_TRUE(LibraryFiles().empty());
}

// A SIGTERM from Linux is no event of Windows: wine ends the process at once and none of the
// saver's code runs (no message, no console event; wine makes one of SIGINT only, and only
// for console programs), so the run's copy of the library stays. The next start removes it
// and leaves only its own, which it removes at its end.
TEST(SaverMusic, TheNextStartRemovesTheFileOfARunEndedBySigterm) {
    PrivateTempDir();
    ASSERT_TRUE(LibraryFiles().empty());
    RegDeleteTreeA(HKEY_CURRENT_USER, "Software\\Quorvane\\Tindervale");  // a first run: music on

    // The saver reads only the switch's letter; what follows names this run on the Linux side.
    const std::string marker = "sigterm-run-" + std::to_string(GetCurrentProcessId());
    savertest::Saver killed;
    ASSERT_TRUE(killed.Start("/s " + marker));
    HWND window = killed.Window();
    ASSERT_TRUE(window) << "no saver window";
    ASSERT_TRUE(savertest::Settled(window));  // the music is started before the loop runs
    const std::vector<std::string> left = LibraryFiles();
    ASSERT_EQ(left.size(), 1u);
    const unsigned long pid = LinuxProcessWith(marker);
    ASSERT_NE(pid, 0u) << "the saver is not among the Linux processes";
    ASSERT_TRUE(StartOnLinux("kill -TERM " + std::to_string(pid)));
    EXPECT_NE(killed.Wait(), 99u) << "the saver did not end on SIGTERM";
    ASSERT_EQ(LibraryFiles(), left) << "the killed run's file is not left: nothing for the next start to remove";

    savertest::Saver next;
    ASSERT_TRUE(next.Start("/s"));
    window = next.Window();
    ASSERT_TRUE(window) << "no saver window";
    ASSERT_TRUE(savertest::Settled(window));
    const std::vector<std::string> now = LibraryFiles();
    ASSERT_EQ(now.size(), 1u) << "the stale file is still there";
    EXPECT_NE(now[0], left[0]);
    PostMessageA(window, WM_CLOSE, 0, 0);
    EXPECT_EQ(next.Wait(), 1u);
    EXPECT_TRUE(LibraryFiles().empty());
}

// The session's end (log-off, shut-down; from Linux, wine's `wineboot --end-session`) asks
// the saver's window, then tells it, and ends the process as soon as the window has been
// told: the saver's shutdown runs while it is told, so no copy of the library is left, and
// the process ends by itself.
TEST(SaverMusic, TheSessionsEndRunsTheSaversShutdown) {
    PrivateTempDir();
    RegDeleteTreeA(HKEY_CURRENT_USER, "Software\\Quorvane\\Tindervale");  // a first run: music on
    savertest::Saver saver;
    ASSERT_TRUE(saver.Start("/s"));
    HWND window = saver.Window();
    ASSERT_TRUE(window) << "no saver window";
    ASSERT_TRUE(savertest::Settled(window));
    ASSERT_EQ(LibraryFiles().size(), 1u);

    DWORD_PTR mayEnd = FALSE;
    ASSERT_TRUE(SendMessageTimeoutA(window, WM_QUERYENDSESSION, 0, 0, SMTO_ABORTIFHUNG, 30'000, &mayEnd));
    EXPECT_TRUE(mayEnd) << "the saver holds up the session's end";
    DWORD_PTR ignored = 0;
    SendMessageTimeoutA(window, WM_ENDSESSION, TRUE, 0, SMTO_ABORTIFHUNG, 30'000, &ignored);  // it ends meanwhile
    EXPECT_EQ(saver.Wait(), 1u);
    EXPECT_TRUE(LibraryFiles().empty());
}

}  // namespace
