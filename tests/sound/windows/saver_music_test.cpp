// The music of a real saver run under wine: Tindervale.scr /s with the shipped defaults
// (music on) plays into ALSA's file device, and once it has ended no copy of the audio
// library is left in the temporary folder.
#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <chrono>
#include <string>

#include "tests/sound/sound_fixture.h"
#include "tests/support/windows/saver_path.h"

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

}  // namespace
