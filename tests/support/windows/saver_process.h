// The real Tindervale.scr started by a test under wine, and its saver window found by the
// foreground it takes from a window of the test's own. One saver at a time: the tests that
// use this hold the saver lock, and the window is known by the foreground alone.
#pragma once

#include <windows.h>

#include <string>

#include "tests/support/windows/saver_path.h"

namespace savertest {

// The saver takes the foreground from the watcher when its window comes up: the watcher is
// told so, which tells the test without asking again and again.
inline bool gDeactivated = false;

inline LRESULT CALLBACK WatcherProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_ACTIVATEAPP && !wParam) gDeactivated = true;
    return DefWindowProcA(window, message, wParam, lParam);
}

inline HWND CreateWatcher() {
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
    // `arguments` follow the saver's path on its command line.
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
// send can only be answered after the first fetch's posted message was dispatched. The loop
// fetches only once the load sequence is over, so the first return also says that.
inline bool Settled(HWND window) {
    DWORD_PTR ignored = 0;
    for (int i = 0; i < 2; ++i) {
        if (!SendMessageTimeoutA(window, WM_NULL, 0, 0, SMTO_ABORTIFHUNG, 30'000, &ignored)) return false;
    }
    return true;
}

}  // namespace savertest
