// The real Tindervale.scr's saver mode under wine: the exit rules of its window, and the
// one-copy rule against a running saver. Messages are posted to the saver's window as the
// system would deliver them. (A SIGTERM from Linux is no Windows event: wine ends the
// process with the signal without running any of its code, so it is not tried here.)
#include <windows.h>

#include <gtest/gtest.h>

#include <string>

#include "tests/support/windows/saver_path.h"

namespace {

// The saver takes the foreground from a window of the test's own when its window comes up:
// the test's window is told so, which tells the test without asking again and again.
bool gDeactivated = false;

LRESULT CALLBACK WatcherProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_ACTIVATEAPP && !wParam) gDeactivated = true;
    return DefWindowProcA(window, message, wParam, lParam);
}

HWND CreateWatcher() {
    WNDCLASSA wc{};
    wc.lpfnWndProc = WatcherProcedure;
    wc.hInstance = GetModuleHandleA(nullptr);
    wc.lpszClassName = "TindervaleTestWatcher";
    RegisterClassA(&wc);
    HWND window = CreateWindowExA(0, wc.lpszClassName, "watcher", WS_POPUP | WS_VISIBLE, 0, 0, 8, 8, nullptr,
                                  nullptr, wc.hInstance, nullptr);
    SetForegroundWindow(window);
    return window;
}

struct Saver {
    PROCESS_INFORMATION process{};
    bool Start(const std::string& arguments) {
        STARTUPINFOA startup{};
        startup.cb = sizeof startup;
        const std::string program = SaverPath();
        std::string line = "\"" + program + "\" " + arguments;
        return CreateProcessA(program.c_str(), line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup,
                              &process) != 0;
    }
    // The saver's window once it has taken the foreground; null when the saver ended first
    // or took it not within the bound.
    HWND Window() const {
        HWND watcher = CreateWatcher();
        gDeactivated = false;
        const ULONGLONG limit = GetTickCount64() + 60'000;
        while (!gDeactivated) {
            const ULONGLONG now = GetTickCount64();
            if (now >= limit || WaitForSingleObject(process.hProcess, 0) == WAIT_OBJECT_0) break;
            MsgWaitForMultipleObjects(1, &process.hProcess, FALSE, DWORD(limit - now), QS_ALLINPUT);
            MSG msg;
            while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&msg);
        }
        DestroyWindow(watcher);
        HWND shown = gDeactivated ? GetForegroundWindow() : nullptr;
        char name[32] = {};
        return shown && GetClassNameA(shown, name, sizeof name) && std::string(name) == "Tindervale" ? shown : nullptr;
    }
    ~Saver() {
        if (process.hProcess && Running()) TerminateProcess(process.hProcess, 99);  // a failed test's
    }
    bool Running() const { return WaitForSingleObject(process.hProcess, 0) == WAIT_TIMEOUT; }
    DWORD Wait() {
        if (WaitForSingleObject(process.hProcess, 60'000) != WAIT_OBJECT_0) TerminateProcess(process.hProcess, 99);
        DWORD code = 0xFFFF;
        GetExitCodeProcess(process.hProcess, &code);
        CloseHandle(process.hProcess);
        CloseHandle(process.hThread);
        process = {};
        return code;
    }
};

// Returns once the saver's loop has taken every message posted before the call: a message
// sent is handled at a fetch, after which the posted ones come out in order, so the second
// send can only be answered after the first fetch's posted message was dispatched.
bool Settled(HWND window) {
    DWORD_PTR ignored = 0;
    for (int i = 0; i < 2; ++i) {
        if (!SendMessageTimeoutA(window, WM_NULL, 0, 0, SMTO_ABORTIFHUNG, 30'000, &ignored)) return false;
    }
    return true;
}

}  // namespace

// Space leaves the saver running, a second copy ends with 0 at once, any other key ends the
// saver with the mode's status 1.
TEST(SaverProcess, SpaceKeepsItASecondCopyEndsAndAnotherKeyEndsIt) {
    Saver saver;
    ASSERT_TRUE(saver.Start("/s"));
    HWND window = saver.Window();
    ASSERT_TRUE(window) << "no saver window";

    PostMessageA(window, WM_KEYDOWN, VK_SPACE, 0);
    ASSERT_TRUE(Settled(window));
    EXPECT_TRUE(saver.Running()) << "Space ended the saver";

    Saver second;
    ASSERT_TRUE(second.Start("/s"));
    EXPECT_EQ(second.Wait(), 0u) << "a second copy";
    EXPECT_TRUE(saver.Running());

    PostMessageA(window, WM_KEYDOWN, 'A', 0);
    EXPECT_EQ(saver.Wait(), 1u);
    EXPECT_FALSE(IsWindow(window));
}

// A close request (Alt+F4, the task list) ends it the same way, whether it comes through the
// queue or is sent to the window.
TEST(SaverProcess, CloseEndsIt) {
    for (bool posted : {true, false}) {
        SCOPED_TRACE(posted ? "posted" : "sent");
        Saver saver;
        ASSERT_TRUE(saver.Start("/s"));
        HWND window = saver.Window();
        ASSERT_TRUE(window) << "no saver window";
        if (posted) {
            PostMessageA(window, WM_CLOSE, 0, 0);
        } else {
            DWORD_PTR ignored = 0;
            SendMessageTimeoutA(window, WM_CLOSE, 0, 0, SMTO_ABORTIFHUNG, 30'000, &ignored);
        }
        EXPECT_EQ(saver.Wait(), 1u);
    }
}
