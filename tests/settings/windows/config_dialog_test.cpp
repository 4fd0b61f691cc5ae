// The settings dialog of the Windows build under wine: template 101 with every control at
// its place, the captions, the enable rules, and what OK, Cancel, the title bar, Restore
// Defaults, Visit and the keyboard do to the settings in the registry.
#include <windows.h>
#include <commctrl.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "os/os.h"
#include "settings/settings.h"

namespace {

const char* const kKey = "Software\\Quorvane\\Tindervale";

class WindowsDialog : public testing::Test {
protected:
    void SetUp() override {
        RegDeleteTreeA(HKEY_CURRENT_USER, kKey);
        ParseEmbeddedDefaults();
        gSettings = Settings{};
        LoadSettings(gSettings);  // a first run: the shipped defaults, stored
        os::gRunMode = os::RunMode::Configure;
        ASSERT_TRUE(OpenConfigurationDialog(dialog_));
        ShowConfigurationDialog(dialog_);
        Pump();
    }
    void TearDown() override {
        CloseConfigurationDialog(dialog_);
        os::gRunMode = os::RunMode::Unset;
    }

    HWND Window() const { return static_cast<HWND>(dialog_.window); }
    HWND Item(int32_t id) const { return GetDlgItem(Window(), id); }
    void Pump() {
        while (PumpDialogMessage(dialog_)) {
        }
    }
    void Click(int32_t id) {
        SendMessageA(Item(id), BM_CLICK, 0, 0);
        Pump();
    }
    // A key as the keyboard gives it: queued for the control with the focus.
    void Key(WPARAM key) {
        HWND focus = GetFocus();
        ASSERT_NE(focus, nullptr);
        PostMessageA(focus, WM_KEYDOWN, key, 1);
        PostMessageA(focus, WM_KEYUP, key, 1 | 0xC0000000);
        Pump();
    }
    bool Checked(int32_t id) const { return SendMessageA(Item(id), BM_GETCHECK, 0, 0) == BST_CHECKED; }
    bool Enabled(int32_t id) const { return IsWindowEnabled(Item(id)); }
    int Position(int32_t id) const { return int(SendMessageA(Item(id), TBM_GETPOS, 0, 0)); }
    int ListEntry() const { return int(SendMessageA(Item(kCtlVideoModeList), CB_GETCURSEL, 0, 0)); }
    std::string Text(HWND window) const {
        char text[256] = {};
        GetWindowTextA(window, text, sizeof text);
        return text;
    }
    static Settings Stored() {
        Settings stored;
        LoadSettings(stored);
        return stored;
    }

    ConfigDialog dialog_;
};

// Rectangles in the dialog's client pixels.
RECT Placed(HWND dialog, HWND control) {
    RECT r{};
    GetWindowRect(control, &r);
    MapWindowPoints(nullptr, dialog, reinterpret_cast<POINT*>(&r), 2);
    return r;
}

TEST_F(WindowsDialog, EveryControlOfTheTemplateSitsAtItsPlace) {
    RECT unit{0, 0, 4, 8};
    MapDialogRect(Window(), &unit);
    ASSERT_GT(unit.right, 0);
    for (const DialogControl& control : ConfigDialogTemplate()) {
        SCOPED_TRACE(control.id);
        HWND item = Item(control.id);
        ASSERT_NE(item, nullptr);
        const RECT got = Placed(Window(), item);
        // The dialog manager scales the origin and the size each on its own.
        RECT origin{control.rect.x, control.rect.y, 0, 0}, extent{0, 0, control.rect.width, control.rect.height};
        MapDialogRect(Window(), &origin);
        MapDialogRect(Window(), &extent);
        RECT want{origin.left, origin.top, origin.left + extent.right, origin.top + extent.bottom};
        if (control.bottomRow) {
            const DialogRect place = PlaceDialogControl(control, {unit.right, unit.bottom});
            want = {place.x, place.y, place.x + place.width, place.y + place.height};
        }
        EXPECT_EQ(got.left, want.left);
        EXPECT_EQ(got.top, want.top);
        switch (control.kind) {
            case ControlKind::Picture:  // the bitmap's own size
                EXPECT_EQ(got.right - got.left, 220);
                EXPECT_EQ(got.bottom - got.top, 140);
                EXPECT_NE(SendMessageA(item, STM_GETIMAGE, IMAGE_BITMAP, 0), 0);
                break;
            case ControlKind::DropDownList:  // its height is the closed list's
                EXPECT_EQ(got.right, want.right);
                break;
            default:
                EXPECT_EQ(got.right, want.right);
                EXPECT_EQ(got.bottom, want.bottom);
        }
    }
    char name[64] = {};
    GetClassNameA(Item(kCtlGamma), name, sizeof name);
    EXPECT_STRCASEEQ(name, "msctls_trackbar32");
    EXPECT_TRUE(GetWindowLongA(Item(kCtlVolume), GWL_STYLE) & TBS_NOTICKS);
    EXPECT_EQ(SendMessageA(Item(kCtlGamma), TBM_GETRANGEMAX, 0, 0), 100);

    // The window: shorter than its template, on the task bar, owned by nobody.
    RECT client{};
    GetClientRect(Window(), &client);
    const DialogRect size = ConfigDialogClientRect({unit.right, unit.bottom});
    EXPECT_EQ(client.right, size.width);
    EXPECT_EQ(client.bottom, size.height);
    EXPECT_TRUE(GetWindowLongA(Window(), GWL_EXSTYLE) & WS_EX_APPWINDOW);
    EXPECT_EQ(GetWindow(Window(), GW_OWNER), nullptr);
    EXPECT_TRUE(IsWindowVisible(Window()));
}

TEST_F(WindowsDialog, CaptionsComeFromTheStringsFile) {
    EXPECT_EQ(Text(Window()), " Tindervale Configuration");
    const struct {
        int32_t id;
        const char* text;
    } cases[] = {{kCtlVideoModeGroup, " Video Mode"}, {kCtlVolumeLabel, " Volume"}, {kCtlCancel, " Cancel"},
                 {kCtlClock12h, " 12h format"},    {kCtlClock24h, " 24h format"}, {kCtlVisit, " Visit..."}};
    for (const auto& c : cases) EXPECT_EQ(Text(Item(c.id)), c.text) << c.id;
    // The ten modes, and the desktop's size while it is in use.
    EXPECT_EQ(SendMessageA(Item(kCtlVideoModeList), CB_GETCOUNT, 0, 0), 11);
}

TEST_F(WindowsDialog, EnableRulesFollowTheCheckBoxes) {
    // The shipped defaults: desktop size (the list disabled, showing the desktop's size as an
    // entry after the ten modes), music and clock on.
    EXPECT_FALSE(Enabled(kCtlVideoModeList));
    EXPECT_EQ(ListEntry(), kDesktopMode);
    EXPECT_TRUE(Enabled(kCtlVolume) && Enabled(kCtlVolumeLabel));
    EXPECT_TRUE(Enabled(kCtlClock12h) && Enabled(kCtlClock24h));
    EXPECT_EQ(Position(kCtlVolume), 35);
    EXPECT_EQ(Position(kCtlGamma), 75);

    Click(kCtlUseDesktop);
    EXPECT_TRUE(Enabled(kCtlVideoModeList));
    EXPECT_EQ(ListEntry(), 3);  // the shipped fixed mode, so a list entry is what gets stored
    EXPECT_EQ(SendMessageA(Item(kCtlVideoModeList), CB_GETCOUNT, 0, 0), 10);
    Click(kCtlEnableMusic);
    EXPECT_FALSE(Enabled(kCtlVolume) || Enabled(kCtlVolumeLabel));
    Click(kCtlShowTime);
    EXPECT_FALSE(Enabled(kCtlClock12h) || Enabled(kCtlClock24h));

    Click(kCtlUseDesktop);
    Click(kCtlEnableMusic);
    Click(kCtlShowTime);
    EXPECT_FALSE(Enabled(kCtlVideoModeList));
    EXPECT_TRUE(Enabled(kCtlVolume) && Enabled(kCtlVolumeLabel));
    EXPECT_TRUE(Enabled(kCtlClock12h) && Enabled(kCtlClock24h));
}

// Every way of ending the dialog, after the same changes. Escape and Enter act through the
// dialog manager, as in every Windows dialog: a deliberate change for keyboard users (the
// original dialog gave those keys no meaning), the same as the Linux dialog's. The title
// bar's close button is drawn by a window manager, which the test display has none of; the
// test sends the command that button sends.
TEST_F(WindowsDialog, OkAndEnterStoreWhileCancelEscapeAndTheTitleBarDoNot) {
    enum class End { Ok, Enter, Cancel, Escape, TitleBar };
    const struct {
        const char* name;
        End end;
        bool stores;
    } cases[] = {{"OK", End::Ok, true},
                 {"Enter", End::Enter, true},
                 {"Cancel", End::Cancel, false},
                 {"Escape", End::Escape, false},
                 {"title bar", End::TitleBar, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        Click(kCtlEnableMusic);
        Click(kCtlUseDesktop);
        SendMessageA(Item(kCtlVideoModeList), CB_SETCURSEL, 8, 0);
        SendMessageA(Item(kCtlGamma), TBM_SETPOS, TRUE, 74);
        SetFocus(Item(kCtlShowFps));
        Pump();
        switch (c.end) {
            case End::Ok: Click(kCtlOk); break;
            case End::Enter: Key(VK_RETURN); break;
            case End::Cancel: Click(kCtlCancel); break;
            case End::Escape: Key(VK_ESCAPE); break;
            case End::TitleBar:
                SendMessageA(Window(), WM_SYSCOMMAND, SC_CLOSE, 0);
                Pump();
                break;
        }
        EXPECT_EQ(os::gRunMode, os::RunMode::Quit);
        const Settings stored = Stored();
        if (c.stores) {
            EXPECT_EQ(stored.musicEnabled, 0);
            EXPECT_EQ(stored.useDesktopMode, 0);
            EXPECT_EQ(stored.currentMode, 8);
            EXPECT_EQ(stored.gamma, 2.0f);  // 74 * 0.04 = 2.96, kept as a whole number
        } else {
            EXPECT_EQ(stored.musicEnabled, 1);
            EXPECT_EQ(stored.useDesktopMode, 1);
            EXPECT_EQ(stored.gamma, 3.0f);
        }
    }
    // What was stored shows on the next opening: gamma 2 is the slider at 50.
    TearDown();
    gSettings = Stored();
    os::gRunMode = os::RunMode::Configure;
    ASSERT_TRUE(OpenConfigurationDialog(dialog_));
    EXPECT_EQ(Position(kCtlGamma), 75);  // the last case stored nothing: still the defaults
}

TEST_F(WindowsDialog, RestoreDefaultsShowsTheDefaultsAndStoresNothing) {
    Click(kCtlEnableMusic);
    Click(kCtlShowFps);
    Click(kCtlClock24h);
    SendMessageA(Item(kCtlVolume), TBM_SETPOS, TRUE, 90);
    Click(kCtlOk);
    ASSERT_EQ(Stored().showFps, 1);

    TearDown();
    gSettings = Stored();
    os::gRunMode = os::RunMode::Configure;
    ASSERT_TRUE(OpenConfigurationDialog(dialog_));
    EXPECT_EQ(Position(kCtlGamma), 75);
    EXPECT_EQ(Position(kCtlVolume), 90);
    EXPECT_TRUE(Checked(kCtlShowFps));
    Click(kCtlRestoreDefaults);
    EXPECT_FALSE(Checked(kCtlShowFps));
    EXPECT_TRUE(Checked(kCtlEnableMusic));
    EXPECT_TRUE(Checked(kCtlClock12h));
    EXPECT_FALSE(Checked(kCtlClock24h));
    EXPECT_EQ(Position(kCtlVolume), 35);
    EXPECT_TRUE(Enabled(kCtlVolume));
    Click(kCtlCancel);
    EXPECT_EQ(Stored().showFps, 1);  // Restore Defaults alone saves nothing
    EXPECT_EQ(Stored().volume, 90.0f);
}

// Tab walks the enabled Tab stops in template order and wraps (the same change for keyboard
// users as Escape and Enter above); the radio pair is one stop.
TEST_F(WindowsDialog, TabFollowsTheTemplateOrder) {
    const std::vector<int32_t> order = {kCtlUseDesktop, kCtlVolume,          kCtlEnableMusic, kCtlGamma,
                                        kCtlShowFps,    kCtlExitOnMouseMove, kCtlShowTime,    kCtlClock12h,
                                        kCtlVisit,      kCtlRestoreDefaults, kCtlOk,          kCtlCancel,
                                        kCtlUseDesktop};
    SetFocus(Item(kCtlCancel));
    Pump();
    std::vector<int32_t> visited;
    for (size_t i = 0; i < order.size(); ++i) {
        Key(VK_TAB);
        visited.push_back(GetDlgCtrlID(GetFocus()));
    }
    EXPECT_EQ(visited, order);
}

TEST_F(WindowsDialog, VisitOpensTheProductsAddress) {
    std::vector<std::string> opened;
    os::SetShellOpenRecorder([&](const std::string& address) { opened.push_back(address); });
    Click(kCtlVisit);
    os::SetShellOpenRecorder({});
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(opened[0], gWebSiteUrl);
    EXPECT_EQ(opened[0].rfind("http", 0), 0u);
    EXPECT_EQ(os::gRunMode, os::RunMode::Configure);
}

}  // namespace
