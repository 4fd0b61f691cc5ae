// The settings dialog, driven in this process through its real GTK widgets.
#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "settings/settings.h"
#include "tests/settings/test_support.h"

namespace {

std::string ReadFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

void Pump() {
    while (gtk_events_pending()) gtk_main_iteration_do(FALSE);
}

// Settings far from the shipped ones, so that Restore Defaults has something to undo.
Settings Unusual() {
    Settings s;
    s.currentMode = 5;
    s.gamma = 1;
    s.showFps = 1;
    s.showTime = 0;
    s.exitOnMouseMove = 1;
    s.musicEnabled = 0;
    s.volume = 80;
    s.useDesktopMode = 0;
    s.clock24h = 1;
    return s;
}

class ConfigDialogTest : public ::testing::Test {
protected:
    void SetUp() override {
        ParseEmbeddedDefaults();
        os::gRunMode = os::RunMode::Configure;
    }
    void TearDown() override { CloseConfigurationDialog(dialog_); }

    // Loads the settings as the entry point does and opens the dialog on screen.
    void Open() {
        gSettings = Settings{};
        LoadSettings(gSettings);
        ASSERT_TRUE(OpenConfigurationDialog(dialog_));
        gtk_widget_show(static_cast<GtkWidget*>(dialog_.window));
        Pump();
    }
    void Reopen() {
        CloseConfigurationDialog(dialog_);
        os::gRunMode = os::RunMode::Configure;
        Open();
    }

    GtkWidget* W(int32_t id) { return static_cast<GtkWidget*>(dialog_.controls.at(id)); }
    void Click(int32_t id) {
        gtk_button_clicked(GTK_BUTTON(W(id)));
        Pump();
    }
    bool Checked(int32_t id) { return gtk_toggle_button_get_active(GTK_TOGGLE_BUTTON(W(id))); }
    bool Enabled(int32_t id) { return gtk_widget_get_sensitive(W(id)); }
    int Position(int32_t id) { return int(gtk_range_get_value(GTK_RANGE(W(id)))); }
    int ListEntry() { return gtk_combo_box_get_active(GTK_COMBO_BOX(W(kCtlVideoModeList))); }
    std::string Registry() { return ReadFile(config_.RegistryFile()); }
    Settings Stored() {
        Settings s;
        LoadSettings(s);
        return s;
    }

    testsupport::ConfigFolder config_;
    testsupport::MessageLog messages_;
    ConfigDialog dialog_;
};

TEST_F(ConfigDialogTest, OpensWithTheCaptionsThePictureAndTheStoredSettingsUntouched) {
    Open();
    EXPECT_STREQ(gtk_window_get_title(GTK_WINDOW(dialog_.window)), " Tindervale Configuration");
    EXPECT_STREQ(gtk_frame_get_label(GTK_FRAME(W(kCtlVideoModeGroup))), " Video Mode");
    EXPECT_STREQ(gtk_label_get_text(GTK_LABEL(W(kCtlVolumeLabel))), " Volume");
    EXPECT_STREQ(gtk_button_get_label(GTK_BUTTON(W(kCtlCancel))), " Cancel");
    EXPECT_STREQ(gtk_button_get_label(GTK_BUTTON(W(kCtlClock12h))), " 12h format");
    EXPECT_STREQ(gtk_button_get_label(GTK_BUTTON(W(kCtlClock24h))), " 24h format");

    GdkPixbuf* picture = gtk_image_get_pixbuf(GTK_IMAGE(W(kCtlPicture)));
    ASSERT_NE(picture, nullptr);
    EXPECT_EQ(gdk_pixbuf_get_width(picture), 220);
    EXPECT_EQ(gdk_pixbuf_get_height(picture), 140);

    // The shipped settings: the desktop size, so no list entry and the list disabled.
    GtkTreeModel* list = gtk_combo_box_get_model(GTK_COMBO_BOX(W(kCtlVideoModeList)));
    EXPECT_EQ(gtk_tree_model_iter_n_children(list, nullptr), 10);
    EXPECT_EQ(ListEntry(), -1);
    EXPECT_FALSE(Enabled(kCtlVideoModeList));
    EXPECT_TRUE(Checked(kCtlUseDesktop));
    EXPECT_TRUE(Checked(kCtlEnableMusic));
    EXPECT_TRUE(Checked(kCtlShowTime));
    EXPECT_FALSE(Checked(kCtlShowFps));
    EXPECT_FALSE(Checked(kCtlExitOnMouseMove));
    EXPECT_TRUE(Checked(kCtlClock12h));
    EXPECT_FALSE(Checked(kCtlClock24h));
    EXPECT_EQ(Position(kCtlVolume), 35);
    EXPECT_EQ(Position(kCtlGamma), 75);

    // Setting the check boxes from the settings must not count as clicks on them.
    EXPECT_EQ(gSettings.musicEnabled, 1);
    EXPECT_EQ(gSettings.useDesktopMode, 1);
    EXPECT_EQ(gSettings.showTime, 1);
}

TEST_F(ConfigDialogTest, ControlsSitInTheirTemplatePlaces) {
    Open();
    for (const DialogControl& control : ConfigDialogTemplate()) {
        if (control.kind == ControlKind::Picture || control.kind == ControlKind::DropDownList) continue;
        DialogRect want = PlaceDialogControl(control, dialog_.units);
        GtkAllocation got;
        gtk_widget_get_allocation(W(control.id), &got);
        // A theme minimum larger than the template's rectangle would push controls into
        // each other.
        EXPECT_EQ(got.x, want.x) << control.id;
        EXPECT_EQ(got.y, want.y) << control.id;
        EXPECT_EQ(got.width, want.width) << control.id;
        EXPECT_EQ(got.height, want.height) << control.id;
    }
}

TEST(DialogTemplate, TheBottomRowSitsBelowTheProductsGroupForAnyFont) {
    const DialogControl* products = nullptr;
    for (const DialogControl& c : ConfigDialogTemplate()) {
        if (c.id == kCtlProductsGroup) products = &c;
    }
    ASSERT_NE(products, nullptr);
    // The classic font's units give the exact pixels of the original layout.
    DialogRect classic = ConfigDialogClientRect({6, 13});
    EXPECT_EQ(classic.width, 537);
    EXPECT_EQ(classic.height, 387 - 45);
    for (DialogBaseUnits units : {DialogBaseUnits{6, 13}, {7, 13}, {8, 16}, {11, 22}}) {
        DialogRect client = ConfigDialogClientRect(units);
        DialogRect group = PlaceDialogControl(*products, units);
        for (const DialogControl& c : ConfigDialogTemplate()) {
            DialogRect r = PlaceDialogControl(c, units);
            if (c.kind != ControlKind::DropDownList) {  // its height is that of its open list
                EXPECT_LE(r.x + r.width, client.width) << c.id << " at " << units.cx << "x" << units.cy;
                EXPECT_LE(r.y + r.height, client.height) << c.id << " at " << units.cx << "x" << units.cy;
            }
            if (!c.bottomRow) continue;
            EXPECT_GT(r.y, group.y + group.height) << c.id;
            if (units.cy == 13) {
                EXPECT_EQ(r.y, 295);
                EXPECT_EQ(r.height, 23 + 2);
            }
        }
    }
}

TEST_F(ConfigDialogTest, ACheckBoxTogglesItsSettingAndEnablesItsDependants) {
    struct Case {
        int32_t box;
        uint8_t Settings::*field;
        std::vector<int32_t> dependants;
        bool dependantsEnabledWhenChecked;
    };
    const Case cases[] = {
        {kCtlEnableMusic, &Settings::musicEnabled, {kCtlVolume, kCtlVolumeLabel}, true},
        {kCtlShowTime, &Settings::showTime, {kCtlClock12h, kCtlClock24h}, true},
        {kCtlUseDesktop, &Settings::useDesktopMode, {kCtlVideoModeList}, false},
    };
    Open();
    for (const Case& c : cases) {
        for (bool checked : {false, true}) {
            Click(c.box);
            EXPECT_EQ(Checked(c.box), checked) << c.box;
            EXPECT_EQ(gSettings.*c.field, checked) << c.box;
            for (int32_t id : c.dependants) EXPECT_EQ(Enabled(id), checked == c.dependantsEnabledWhenChecked) << id;
        }
    }
    EXPECT_EQ(os::gRunMode, os::RunMode::Configure);
    EXPECT_EQ(messages_.calls.size(), 0u);
}

TEST_F(ConfigDialogTest, ClearingDesktopSizeAlwaysStoresAListEntry) {
    Open();
    Click(kCtlUseDesktop);
    EXPECT_TRUE(Enabled(kCtlVideoModeList));
    EXPECT_EQ(ListEntry(), 3);  // the shipped fixed mode is shown, not an empty list
    gtk_combo_box_set_active(GTK_COMBO_BOX(W(kCtlVideoModeList)), -1);
    Click(kCtlOk);
    EXPECT_EQ(os::gRunMode, os::RunMode::Quit);
    Settings stored = Stored();
    EXPECT_EQ(stored.useDesktopMode, 0);
    EXPECT_EQ(stored.currentMode, 3);
    EXPECT_NE(Registry().find("\"Resolution:\"=dword:00000003"), std::string::npos);
}

TEST_F(ConfigDialogTest, RestoreDefaultsThenCancelLeavesTheStoreAlone) {
    SaveSettings(Unusual());
    Open();
    EXPECT_FALSE(Checked(kCtlEnableMusic));
    const std::string before = Registry();
    Click(kCtlRestoreDefaults);
    EXPECT_TRUE(Checked(kCtlEnableMusic));
    EXPECT_TRUE(Checked(kCtlUseDesktop));
    EXPECT_FALSE(Enabled(kCtlVideoModeList));
    EXPECT_EQ(Position(kCtlGamma), 75);
    EXPECT_EQ(Position(kCtlVolume), 35);
    EXPECT_EQ(Registry(), before);
    Click(kCtlCancel);
    EXPECT_EQ(os::gRunMode, os::RunMode::Quit);
    EXPECT_EQ(Registry(), before);
}

TEST_F(ConfigDialogTest, RestoreDefaultsThenOkStoresTheDefaults) {
    SaveSettings(Unusual());
    Open();
    Click(kCtlRestoreDefaults);
    Click(kCtlOk);
    EXPECT_EQ(os::gRunMode, os::RunMode::Quit);
    Settings s = Stored();
    EXPECT_EQ(s.currentMode, kDesktopMode);
    EXPECT_EQ(s.useDesktopMode, 1);
    EXPECT_EQ(s.gamma, 3.0f);
    EXPECT_EQ(s.showFps, 0);
    EXPECT_EQ(s.showTime, 1);
    EXPECT_EQ(s.exitOnMouseMove, 0);
    EXPECT_EQ(s.musicEnabled, 1);
    EXPECT_EQ(s.volume, 35.0f);
    EXPECT_EQ(s.clock24h, 0);
    // The dialog has no controls for these two and stores them as 0.
    EXPECT_EQ(s.soundEffectsEnabled, 0);
    EXPECT_EQ(s.musicVolume, 0.0f);
}

TEST_F(ConfigDialogTest, OkStoresWhatTheControlsShow) {
    Open();
    Click(kCtlUseDesktop);
    gtk_combo_box_set_active(GTK_COMBO_BOX(W(kCtlVideoModeList)), 8);
    Click(kCtlEnableMusic);
    Click(kCtlShowFps);
    Click(kCtlExitOnMouseMove);
    Click(kCtlClock24h);
    gtk_range_set_value(GTK_RANGE(W(kCtlVolume)), 61);
    Click(kCtlOk);
    Settings s = Stored();
    EXPECT_EQ(s.currentMode, 8);
    EXPECT_EQ(s.useDesktopMode, 0);
    EXPECT_EQ(s.musicEnabled, 0);
    EXPECT_EQ(s.showFps, 1);
    EXPECT_EQ(s.exitOnMouseMove, 1);
    EXPECT_EQ(s.clock24h, 1);
    EXPECT_EQ(s.volume, 61.0f);
}

TEST_F(ConfigDialogTest, TheGammaSliderIsStoredAsAWholeNumberAndReopensThere) {
    const struct {
        int slider;
        float stored;
        int reopened;
    } cases[] = {{74, 2, 50}, {75, 3, 75}, {50, 2, 50}, {25, 1, 25}, {24, 0, 0}, {100, 4, 100}};
    Open();
    for (const auto& c : cases) {
        gtk_range_set_value(GTK_RANGE(W(kCtlGamma)), c.slider);
        Click(kCtlOk);
        EXPECT_EQ(Stored().gamma, c.stored) << c.slider;
        Reopen();
        EXPECT_EQ(Position(kCtlGamma), c.reopened) << c.slider;
    }
}

// The control with that template id in a dialog window found among the toplevels.
GtkWidget* FindControl(GtkWidget* window, int32_t id) {
    GtkWidget* fixed = gtk_bin_get_child(GTK_BIN(window));
    GList* children = gtk_container_get_children(GTK_CONTAINER(fixed));
    GtkWidget* found = nullptr;
    for (GList* c = children; c; c = c->next) {
        if (GPOINTER_TO_INT(g_object_get_data(G_OBJECT(c->data), "tv-id")) == id) found = GTK_WIDGET(c->data);
    }
    g_list_free(children);
    return found;
}

TEST_F(ConfigDialogTest, ClosingByTheTitleBarSavesNothing) {
    gSettings = Settings{};
    LoadSettings(gSettings);
    const std::string before = Registry();
    // The whole mode, its own loop included, with a change made and the window then closed
    // as a window manager's close button does.
    static int closed = 0;
    closed = 0;
    g_idle_add(
        [](gpointer) -> gboolean {
            GList* windows = gtk_window_list_toplevels();
            for (GList* w = windows; w; w = w->next) {
                GtkWidget* window = GTK_WIDGET(w->data);
                if (!gtk_widget_get_visible(window) || !FindControl(window, kCtlEnableMusic)) continue;
                gtk_button_clicked(GTK_BUTTON(FindControl(window, kCtlEnableMusic)));
                gtk_range_set_value(GTK_RANGE(FindControl(window, kCtlGamma)), 10);
                gtk_window_close(GTK_WINDOW(window));
                ++closed;
            }
            g_list_free(windows);
            return G_SOURCE_REMOVE;
        },
        nullptr);
    ASSERT_TRUE(RunConfigurationDialog());
    EXPECT_EQ(closed, 1);
    EXPECT_EQ(os::gRunMode, os::RunMode::Quit);
    EXPECT_EQ(Registry(), before);
    EXPECT_EQ(Stored().musicEnabled, 1);
}

TEST_F(ConfigDialogTest, VisitHandsOnlyWebAddressesToTheDesktop) {
    const struct {
        const char* address;
        bool handed;
    } cases[] = {
        {"https://tindervale.example/", true},
        {"http://tindervale.example/news?a=1&b=2", true},
        {"HTTPS://TINDERVALE.EXAMPLE/", true},
        {"", false},
        {"https://", false},
        {"file:///etc/passwd", false},
        {"ftp://tindervale.example/", false},
        {"javascript:alert(1)", false},
        {"tindervale.example", false},
        {"-https://tindervale.example/", false},
        {"https://tindervale.example/ --help", false},
        {"https://tindervale.example/\n", false},
    };
    std::vector<std::string> handed;
    os::SetShellOpenRecorder([&](const std::string& address) { handed.push_back(address); });
    const std::string shipped = gWebSiteUrl;
    Open();
    for (const auto& c : cases) {
        handed.clear();
        gWebSiteUrl = c.address;
        Click(kCtlVisit);
        if (c.handed) {
            EXPECT_EQ(handed, std::vector<std::string>{c.address});
        } else {
            EXPECT_TRUE(handed.empty()) << c.address;
        }
    }
    gWebSiteUrl = shipped;
    os::SetShellOpenRecorder({});
    EXPECT_EQ(shipped, "https://tindervale.example/");
    EXPECT_EQ(os::gRunMode, os::RunMode::Configure);
}

TEST(DialogCaptions, Latin1TextBecomesUtf8) {
    EXPECT_EQ(Latin1ToUtf8(" Gr\xf6\xdf" "e \xa9"), " Gr\xc3\xb6\xc3\x9f" "e \xc2\xa9");
    EXPECT_EQ(Latin1ToUtf8("plain"), "plain");
    std::string all;
    for (int c = 1; c < 256; ++c) all += char(c);
    std::string utf8 = Latin1ToUtf8(all);
    EXPECT_TRUE(g_utf8_validate(utf8.data(), gssize(utf8.size()), nullptr));
    EXPECT_EQ(g_utf8_strlen(utf8.data(), gssize(utf8.size())), 255);
}

}  // namespace
