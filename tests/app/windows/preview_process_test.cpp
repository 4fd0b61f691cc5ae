// The preview of the real Tindervale.scr in a host window of the test's own. Under wine on a
// virtual display a child window of another process is created and parented as on Windows
// but never painted, so what is checked is what wine shows: the child's parent, size and
// owner, its end with the host's window, and the exit status; and, in this process, the
// picture the child paints.
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>

#include "tests/support/windows/saver_process.h"

#include "app/preview_picture.h"
#include "textures/textures.h"

namespace {

HWND gChild = nullptr;  // the first child the host was told of

LRESULT CALLBACK HostProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_PARENTNOTIFY && LOWORD(wParam) == WM_CREATE && !gChild) gChild = reinterpret_cast<HWND>(lParam);
    return DefWindowProcA(window, message, wParam, lParam);
}

HWND CreateHost() {
    WNDCLASSA wc{};
    wc.lpfnWndProc = HostProcedure;
    wc.hInstance = GetModuleHandleA(nullptr);
    wc.lpszClassName = "TindervaleTestHost";
    RegisterClassA(&wc);
    return CreateWindowExA(0, wc.lpszClassName, "host", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 10, 10, 320, 240, nullptr,
                           nullptr, wc.hInstance, nullptr);
}

// The saver, with the host's messages handled while it runs.
struct HostedSaver : savertest::Saver {
    // Handles the host's messages (the child's creation is sent to it) until `done` or the
    // process ends; false when neither came within the bound.
    template <typename Done>
    bool PumpUntil(Done done) {
        const ULONGLONG limit = GetTickCount64() + 30'000;
        while (!done()) {
            if (!Running()) return false;
            const ULONGLONG now = GetTickCount64();
            if (now >= limit) return false;
            MsgWaitForMultipleObjects(1, &process.hProcess, FALSE, DWORD(limit - now), QS_ALLINPUT);
            MSG msg;
            while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&msg);
        }
        return true;
    }
    DWORD Wait() {
        PumpUntil([] { return false; });
        return Saver::Wait();
    }
};

}  // namespace

TEST(PreviewProcess, ShowsItsChildInTheHostUntilTheHostGoes) {
    HWND host = CreateHost();
    ASSERT_TRUE(host);
    gChild = nullptr;
    HostedSaver saver;
    ASSERT_TRUE(saver.Start("/p " + std::to_string(uintptr_t(host))));
    ASSERT_TRUE(saver.PumpUntil([] { return gChild != nullptr; })) << "no child window appeared in the host";

    EXPECT_EQ(GetParent(gChild), host);
    DWORD owner = 0;
    GetWindowThreadProcessId(gChild, &owner);
    EXPECT_EQ(owner, saver.process.dwProcessId);
    EXPECT_TRUE(GetWindowLongA(gChild, GWL_STYLE) & WS_CHILD);
    RECT r{};
    ASSERT_TRUE(GetWindowRect(gChild, &r));
    const PreviewPicture expected = LoadPreviewPicture();
    EXPECT_EQ(r.right - r.left, expected.window.width);
    EXPECT_EQ(r.bottom - r.top, expected.window.height);

    DestroyWindow(host);
    EXPECT_EQ(saver.Wait(), 0u);
}

// What the saver's preview paints, found as it finds it: bitmap 144 (this program carries the
// same file under the same id), at its own size inside the one-pixel edge.
TEST(PreviewProcess, ThePictureIsBitmap144InsideItsEdge) {
    const PreviewPicture picture = LoadPreviewPicture();
    ASSERT_TRUE(picture.image) << "bitmap 144 was not found or not read";
    const std::optional<DecodedImage> file = ReadBmpFile(TV_ASSETS_DIR "/resources/preview.bmp");
    ASSERT_TRUE(file);
    EXPECT_EQ(picture.image->width, 154u);
    EXPECT_EQ(picture.image->height, 112u);
    EXPECT_EQ(picture.edge.width, 156);
    EXPECT_EQ(picture.edge.height, 114);
    ASSERT_EQ(picture.image->components, file->components);
    EXPECT_TRUE(std::equal(file->pixels.get(), file->pixels.get() + size_t(file->width) * file->height * file->components,
                           picture.image->pixels.get()));
}

// No number, 0, and the number of a window that has gone name no host: status 1.
TEST(PreviewProcess, ANumberThatNamesNoWindowEndsWithOne) {
    HWND gone = CreateHost();
    ASSERT_TRUE(gone);
    const std::string stale = std::to_string(uintptr_t(gone));
    DestroyWindow(gone);
    for (const std::string& arguments : {std::string("/p"), std::string("/p 0"), "/p " + stale}) {
        SCOPED_TRACE(arguments);
        HostedSaver saver;
        ASSERT_TRUE(saver.Start(arguments));
        EXPECT_EQ(saver.Wait(), 1u);
    }
}
