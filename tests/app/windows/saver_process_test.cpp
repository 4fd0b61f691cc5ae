// The real Tindervale.scr's saver mode under wine: the exit rules of its window, and the
// one-copy rule against a running saver. Messages are posted to the saver's window as the
// system would deliver them. (A SIGTERM from Linux is no Windows event: wine ends the
// process with the signal without running any of its code; what that leaves behind is the
// saver music test's concern.)
#include <windows.h>

#include <gtest/gtest.h>

#include "tests/support/windows/saver_process.h"

using savertest::Saver;
using savertest::Settled;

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
