// The display-mode decision against a fake display: under wine on a virtual display every
// mode but the desktop's is refused, so a real switch cannot be watched there. The fake
// records what is asked and what is put back.
#include <gtest/gtest.h>

#include <vector>

#include "platform/windows/display_mode.h"

namespace {

struct FakeDisplay {
    bool readable = true;
    LONG answer = DISP_CHANGE_SUCCESSFUL;
    DEVMODEA current{};
    std::vector<DEVMODEA> asked;  // dmSize 0: the registry's mode (a null request)
    std::vector<DWORD> flags;
};
FakeDisplay gFake;

BOOL WINAPI FakeRead(LPCSTR device, DWORD which, DEVMODEA* out) {
    if (device || which != ENUM_CURRENT_SETTINGS || !gFake.readable) return FALSE;
    *out = gFake.current;
    return TRUE;
}

LONG WINAPI FakeChange(DEVMODEA* mode, DWORD flags) {
    gFake.asked.push_back(mode ? *mode : DEVMODEA{});
    gFake.flags.push_back(flags);
    return mode ? gFake.answer : DISP_CHANGE_SUCCESSFUL;
}

constexpr DisplayModeCalls kFake{FakeRead, FakeChange};

void ResetFake() {
    gFake = FakeDisplay{};
    gFake.current.dmSize = sizeof(DEVMODEA);
    gFake.current.dmPelsWidth = 1024;
    gFake.current.dmPelsHeight = 768;
    gFake.current.dmBitsPerPel = 32;
    gFake.current.dmDisplayFrequency = 75;
    gFake.current.dmFields = DM_PELSWIDTH | DM_PELSHEIGHT | DM_BITSPERPEL | DM_DISPLAYFREQUENCY;
}

}  // namespace

// A 16-bit mode on a 32-bit desktop changes the size only: depth and refresh stay the
// desktop's, and the change is a temporary one that the exit undoes.
TEST(DisplayMode, SwitchesTheSizeOnlyAndPutsTheRegistryModeBack) {
    ResetFake();
    const ModeSwitch done = SwitchDisplayMode(kFake, 800, 600);
    EXPECT_EQ(done, ModeSwitch::Switched);
    ASSERT_EQ(gFake.asked.size(), 1u);
    EXPECT_EQ(gFake.flags[0], DWORD(CDS_FULLSCREEN));
    EXPECT_EQ(gFake.asked[0].dmPelsWidth, 800u);
    EXPECT_EQ(gFake.asked[0].dmPelsHeight, 600u);
    EXPECT_EQ(gFake.asked[0].dmBitsPerPel, 32u);
    EXPECT_EQ(gFake.asked[0].dmDisplayFrequency, 75u);

    RestoreDisplayMode(kFake, done);
    ASSERT_EQ(gFake.asked.size(), 2u);
    EXPECT_EQ(gFake.asked[1].dmSize, 0) << "the restore is a change to no settings";
    EXPECT_EQ(gFake.flags[1], 0u);
}

// Nothing is asked of the display, nor put back, when the desktop already has the size
// ("Use Desktop Settings"), when its settings cannot be read, or when the change is refused.
TEST(DisplayMode, LeavesTheDesktopAloneOtherwise) {
    struct Case {
        const char* name;
        int32_t width, height;
        bool readable;
        LONG answer;
        ModeSwitch expected;
        size_t asked;
    };
    const Case cases[] = {
        {"desktop size", 1024, 768, true, DISP_CHANGE_SUCCESSFUL, ModeSwitch::Unchanged, 0},
        {"unreadable", 800, 600, false, DISP_CHANGE_SUCCESSFUL, ModeSwitch::Unreadable, 0},
        {"refused", 1600, 1200, true, DISP_CHANGE_BADMODE, ModeSwitch::Refused, 1},
        {"failed", 1600, 1200, true, DISP_CHANGE_FAILED, ModeSwitch::Refused, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ResetFake();
        gFake.readable = c.readable;
        gFake.answer = c.answer;
        const ModeSwitch done = SwitchDisplayMode(kFake, c.width, c.height);
        EXPECT_EQ(done, c.expected);
        EXPECT_EQ(gFake.asked.size(), c.asked);
        RestoreDisplayMode(kFake, done);
        EXPECT_EQ(gFake.asked.size(), c.asked) << "a mode never changed is not restored";
    }
}
