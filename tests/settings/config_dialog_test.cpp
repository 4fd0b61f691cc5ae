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

// Binary mode keeps the bytes as stored, so two readings can be compared exactly. A file that
// cannot be opened reads as an empty string.
std::string ReadFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

// Runs what is queued and returns without waiting, since FALSE makes an iteration return when
// nothing is ready. Layout and idle work started by a call are finished only after this.
void Pump() {
    while (gtk_events_pending()) gtk_main_iteration_do(FALSE);
}

// Settings far from the shipped ones, so that Restore Defaults has something to undo.
Settings Unusual() {
    // Fields that are not assigned here keep the values a plain Settings has.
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

// Every test gets a new fixture, but gSettings and os::gRunMode are globals that outlive it, so
// SetUp and Open set them again. Tests work the widgets through the helpers and then compare three
// things: the controls, gSettings and the stored file.
class ConfigDialogTest : public ::testing::Test {
protected:
    // The embedded defaults have to be parsed before the first LoadSettings. The run mode starts
    // at Configure so that a test can tell whether a button turned it to Quit.
    void SetUp() override {
        ParseEmbeddedDefaults();
        os::gRunMode = os::RunMode::Configure;
    }
    // Also runs for a test that never called Open, so CloseConfigurationDialog has to accept a
    // dialog_ that was never opened.
    void TearDown() override { CloseConfigurationDialog(dialog_); }

    // Loads the settings as the entry point does and opens the dialog on screen.
    void Open() {
        // Starts from an empty object so that nothing an earlier test left in the global reaches
        // the controls.
        gSettings = Settings{};
        LoadSettings(gSettings);
        ASSERT_TRUE(OpenConfigurationDialog(dialog_));
        // The window is laid out only once it is shown and the events are pumped. The test that
        // reads allocations depends on both.
        gtk_widget_show(dialog_.window);
        Pump();
    }
    // Goes back to the stored file, so the controls then show what was saved and not what was last
    // in memory. OK leaves the run mode at Quit, hence the reset before opening.
    void Reopen() {
        CloseConfigurationDialog(dialog_);
        os::gRunMode = os::RunMode::Configure;
        Open();
    }

    // at() throws for an id that has no control, so a wrong id fails the test here instead of
    // handing GTK a null widget.
    GtkWidget* W(int32_t id) { return dialog_.controls.at(id); }
    // Emits the button's clicked signal without needing pointer or focus. On a check box this also
    // flips its state, as a real click does.
    void Click(int32_t id) {
        gtk_button_clicked(GTK_BUTTON(W(id)));
        Pump();
    }
    bool Checked(int32_t id) { return gtk_toggle_button_get_active(GTK_TOGGLE_BUTTON(W(id))); }
    // Reads the widget's own flag, not whether a parent is disabled.
    bool Enabled(int32_t id) { return gtk_widget_get_sensitive(W(id)); }
    // The range holds a double; the conversion drops its fraction.
    int Position(int32_t id) { return int(gtk_range_get_value(GTK_RANGE(W(id)))); }
    // Gives -1 when no entry is selected.
    int ListEntry() { return gtk_combo_box_get_active(GTK_COMBO_BOX(W(kCtlVideoModeList))); }
    std::string Registry() { return ReadFile(config_.RegistryFile()); }
    // Reads into an object of its own, so the result does not depend on gSettings. LoadSettings
    // may itself write to the file, so a test comparing raw text calls Registry() before this.
    Settings Stored() {
        Settings s;
        LoadSettings(s);
        return s;
    }

    // Members are destroyed in reverse order, so the dialog goes first and the configuration
    // folder last.
    testsupport::ConfigFolder config_;
    testsupport::MessageLog messages_;
    ConfigDialog dialog_;
};

TEST_F(ConfigDialogTest, OpensWithTheCaptionsThePictureAndTheStoredSettingsUntouched) {
    Open();
    // The leading space belongs to each of these captions; a trimmed string would fail.
    EXPECT_STREQ(gtk_window_get_title(GTK_WINDOW(dialog_.window)), " Tindervale Configuration");
    EXPECT_STREQ(gtk_frame_get_label(GTK_FRAME(W(kCtlVideoModeGroup))), " Video Mode");
    EXPECT_STREQ(gtk_label_get_text(GTK_LABEL(W(kCtlVolumeLabel))), " Volume");
    EXPECT_STREQ(gtk_button_get_label(GTK_BUTTON(W(kCtlCancel))), " Cancel");
    EXPECT_STREQ(gtk_button_get_label(GTK_BUTTON(W(kCtlClock12h))), " 12h format");
    EXPECT_STREQ(gtk_button_get_label(GTK_BUTTON(W(kCtlClock24h))), " 24h format");

    // The image keeps ownership of this pixbuf, so it is not released here.
    GdkPixbuf* picture = gtk_image_get_pixbuf(GTK_IMAGE(W(kCtlPicture)));
    ASSERT_NE(picture, nullptr);
    EXPECT_EQ(gdk_pixbuf_get_width(picture), 220);
    EXPECT_EQ(gdk_pixbuf_get_height(picture), 140);

    // The shipped settings: the desktop size. The disabled list shows it as an extra entry
    // (the Windows dialog shows an empty list here: a deliberate change, so that the list
    // always says which mode the saver runs at).
    GtkTreeModel* list = gtk_combo_box_get_model(GTK_COMBO_BOX(W(kCtlVideoModeList)));
    // Ten fixed modes at 0 to 9, and the desktop entry after them at kDesktopMode, which is 10.
    EXPECT_EQ(gtk_tree_model_iter_n_children(list, nullptr), 11);
    EXPECT_EQ(ListEntry(), kDesktopMode);
    gchar* shown = gtk_combo_box_text_get_active_text(GTK_COMBO_BOX_TEXT(W(kCtlVideoModeList)));
    const os::ScreenSize screen = os::PrimaryScreenSize();
    // The call above returns null when nothing is selected, and a std::string must not be built
    // from null. The text is a copy, so it is freed below.
    EXPECT_EQ(std::string(shown ? shown : ""),
              std::to_string(screen.width) + "x" + std::to_string(screen.height) + " (desktop)");
    g_free(shown);
    EXPECT_FALSE(Enabled(kCtlVideoModeList));
    EXPECT_TRUE(Checked(kCtlUseDesktop));
    EXPECT_TRUE(Checked(kCtlEnableMusic));
    EXPECT_TRUE(Checked(kCtlShowTime));
    EXPECT_FALSE(Checked(kCtlShowFps));
    EXPECT_FALSE(Checked(kCtlExitOnMouseMove));
    EXPECT_TRUE(Checked(kCtlClock12h));
    EXPECT_FALSE(Checked(kCtlClock24h));
    EXPECT_EQ(Position(kCtlVolume), 35);
    // The slider has 25 steps for one unit of gamma: the shipped gamma 3 stands at 75.
    EXPECT_EQ(Position(kCtlGamma), 75);

    // Setting the check boxes from the settings must not count as clicks on them.
    EXPECT_EQ(gSettings.musicEnabled, 1);
    EXPECT_EQ(gSettings.useDesktopMode, 1);
    EXPECT_EQ(gSettings.showTime, 1);
}

TEST_F(ConfigDialogTest, ControlsSitInTheirTemplatePlaces) {
    Open();
    for (const DialogControl& control : ConfigDialogTemplate()) {
        // A drop-down list's template height is that of its open list, so the closed widget cannot
        // match it.
        if (control.kind == ControlKind::Picture || control.kind == ControlKind::DropDownList) continue;
        // Uses the units the open dialog worked out for itself, so the test holds for whatever
        // font the desktop has.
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

// Pure arithmetic on the template; no window is opened, so fonts that are not installed can be
// tried too.
TEST(DialogTemplate, TheBottomRowSitsBelowTheProductsGroupForAnyFont) {
    // The pointer is used after the search loop, so ConfigDialogTemplate must return storage that
    // outlives the loop.
    const DialogControl* products = nullptr;
    for (const DialogControl& c : ConfigDialogTemplate()) {
        if (c.id == kCtlProductsGroup) products = &c;
    }
    ASSERT_NE(products, nullptr);
    // The classic font's units give the exact pixels of the original layout.
    DialogRect classic = ConfigDialogClientRect({6, 13});
    EXPECT_EQ(classic.width, 537);
    EXPECT_EQ(classic.height, 387 - 45);
    // The first two units differ in width only, so both have to give the same vertical pixels for
    // the bottom row.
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
            // Exact pixels are known for a font height of 13 only; other heights are held just to
            // the ordering and the client area.
            if (units.cy == 13) {
                EXPECT_EQ(r.y, 295);
                EXPECT_EQ(r.height, 23 + 2);
            }
        }
    }
}

TEST_F(ConfigDialogTest, ACheckBoxTogglesItsSettingAndEnablesItsDependants) {
    // One row per check box, so that one loop can test all three in the same way.
    struct Case {
        int32_t box;
        // A pointer to member lets the loop read each row's flag from gSettings; it fits only
        // fields of type uint8_t.
        uint8_t Settings::*field;
        std::vector<int32_t> dependants;
        // False for the desktop box alone, which works the other way round: the mode list is of
        // use only while that box is clear.
        bool dependantsEnabledWhenChecked;
    };
    const Case cases[] = {
        {kCtlEnableMusic, &Settings::musicEnabled, {kCtlVolume, kCtlVolumeLabel}, true},
        {kCtlShowTime, &Settings::showTime, {kCtlClock12h, kCtlClock24h}, true},
        {kCtlUseDesktop, &Settings::useDesktopMode, {kCtlVideoModeList}, false},
    };
    Open();
    for (const Case& c : cases) {
        // All three boxes start checked with the shipped settings, so the first click clears and
        // the second sets again. Each row thus ends in the state it began with, and the next
        // starts from the shipped settings.
        for (bool checked : {false, true}) {
            Click(c.box);
            EXPECT_EQ(Checked(c.box), checked) << c.box;
            EXPECT_EQ(gSettings.*c.field, checked) << c.box;
            // For the desktop box just cleared, checked is false and so is the row's flag; they
            // are equal, so the list must be enabled.
            for (int32_t id : c.dependants) EXPECT_EQ(Enabled(id), checked == c.dependantsEnabledWhenChecked) << id;
        }
    }
    EXPECT_EQ(os::gRunMode, os::RunMode::Configure);
    EXPECT_EQ(messages_.calls.size(), 0u);
}

TEST_F(ConfigDialogTest, ClearingDesktopSizeAlwaysStoresAListEntry) {
    Open();
    // Until now the current mode was the desktop entry, which leaves the list with this click, so
    // another entry has to be selected in its place.
    Click(kCtlUseDesktop);
    EXPECT_TRUE(Enabled(kCtlVideoModeList));
    EXPECT_EQ(ListEntry(), 3);  // the shipped fixed mode is shown, not an empty list
    GtkTreeModel* list = gtk_combo_box_get_model(GTK_COMBO_BOX(W(kCtlVideoModeList)));
    EXPECT_EQ(gtk_tree_model_iter_n_children(list, nullptr), 10) << "the desktop entry cannot be chosen";
    // Back and forth, the list comes back to the entry it showed before.
    gtk_combo_box_set_active(GTK_COMBO_BOX(W(kCtlVideoModeList)), 6);
    // Ticking the box brings the desktop entry back and selects it; the chosen 6 must be
    // remembered meanwhile.
    Click(kCtlUseDesktop);
    EXPECT_EQ(ListEntry(), kDesktopMode);
    Click(kCtlUseDesktop);
    EXPECT_EQ(ListEntry(), 6);
    // Takes the selection away altogether. OK then has to store the shipped fixed mode 3, neither
    // -1 nor the earlier 6.
    gtk_combo_box_set_active(GTK_COMBO_BOX(W(kCtlVideoModeList)), -1);
    Click(kCtlOk);
    EXPECT_EQ(os::gRunMode, os::RunMode::Quit);
    Settings stored = Stored();
    EXPECT_EQ(stored.useDesktopMode, 0);
    EXPECT_EQ(stored.currentMode, 3);
    // The raw line is checked as well, because Stored() goes through LoadSettings, which corrects
    // an index outside the table.
    EXPECT_NE(Registry().find("\"Resolution:\"=dword:00000003"), std::string::npos);
}

TEST_F(ConfigDialogTest, RestoreDefaultsThenCancelLeavesTheStoreAlone) {
    SaveSettings(Unusual());
    Open();
    EXPECT_FALSE(Checked(kCtlEnableMusic));
    // Taken after Open, because loading may complete the file; from here on only the buttons could
    // change it.
    const std::string before = Registry();
    Click(kCtlRestoreDefaults);
    EXPECT_TRUE(Checked(kCtlEnableMusic));
    EXPECT_TRUE(Checked(kCtlUseDesktop));
    EXPECT_FALSE(Enabled(kCtlVideoModeList));
    EXPECT_EQ(Position(kCtlGamma), 75);
    EXPECT_EQ(Position(kCtlVolume), 35);
    // Restoring changes the controls at once but writes nothing; only OK stores.
    EXPECT_EQ(Registry(), before);
    Click(kCtlCancel);
    EXPECT_EQ(os::gRunMode, os::RunMode::Quit);
    EXPECT_EQ(Registry(), before);
}

// Unusual() differs from the shipped value in each setting it assigns, so a field that Restore
// Defaults missed would show up below.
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
    // The desktop size has to be off first; while it is on, the list is disabled and its entry is
    // not what gets stored.
    Click(kCtlUseDesktop);
    gtk_combo_box_set_active(GTK_COMBO_BOX(W(kCtlVideoModeList)), 8);
    Click(kCtlEnableMusic);
    Click(kCtlShowFps);
    Click(kCtlExitOnMouseMove);
    Click(kCtlClock24h);
    // The volume slider is disabled by now, music having been switched off. GTK still lets code
    // move it, and OK stores its position all the same.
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
    // The gamma is the slider times 0.04, cut to a whole number, and it reopens at 25 times that.
    // So 74 gives 2.96, is stored as 2 and comes back at 50, while 75 gives 3 and stays. 24 falls
    // to 0.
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
        // Needed after each OK, which has set the run mode to Quit; it also makes the slider show
        // the stored value.
        Reopen();
        EXPECT_EQ(Position(kCtlGamma), c.reopened) << c.slider;
    }
}

// The control with that template id in a dialog window found among the toplevels.
GtkWidget* FindControl(GtkWidget* window, int32_t id) {
    // Relies on the window having a single child container that holds the controls directly;
    // controls nested deeper would not be found.
    GtkWidget* fixed = gtk_bin_get_child(GTK_BIN(window));
    GList* children = gtk_container_get_children(GTK_CONTAINER(fixed));
    GtkWidget* found = nullptr;
    for (GList* c = children; c; c = c->next) {
        // A widget without this data reads as 0, so 0 is no id to search for.
        if (GPOINTER_TO_INT(g_object_get_data(G_OBJECT(c->data), "tv-id")) == id) found = GTK_WIDGET(c->data);
    }
    // The list belongs to the caller, the widgets in it do not. With no match the result is null,
    // which the caller uses to pass over other windows.
    g_list_free(children);
    return found;
}

TEST_F(ConfigDialogTest, ClosingByTheTitleBarSavesNothing) {
    // This first load writes the defaults, so the text kept for comparison is a filled file.
    gSettings = Settings{};
    LoadSettings(gSettings);
    const std::string before = Registry();
    // The whole mode, its own loop included, with a change made and the window then closed
    // as a window manager's close button does.
    static int closed = 0;
    // The counter is static because a lambda that captures nothing is needed to serve as a GLib
    // callback. It is cleared here in case the test is repeated in one process.
    closed = 0;
    // Queued before the dialog exists: RunConfigurationDialog blocks in its own loop, and that
    // loop is what runs this callback.
    g_idle_add(
        [](gpointer) -> gboolean {
            GList* windows = gtk_window_list_toplevels();
            for (GList* w = windows; w; w = w->next) {
                GtkWidget* window = GTK_WIDGET(w->data);
                // GTK can hold other toplevels; only a visible one with the music box in it is the
                // dialog.
                if (!gtk_widget_get_visible(window) || !FindControl(window, kCtlEnableMusic)) continue;
                // Both changes differ from the stored values, so a save on closing would alter the
                // file.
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
    // Exactly one window matched, which proves that the changes were really made before the close.
    EXPECT_EQ(closed, 1);
    EXPECT_EQ(os::gRunMode, os::RunMode::Quit);
    EXPECT_EQ(Registry(), before);
    EXPECT_EQ(Stored().musicEnabled, 1);
}

TEST_F(ConfigDialogTest, VisitHandsOnlyWebAddressesToTheDesktop) {
    // An accepted address starts with the http or https scheme, in either letter case, and has
    // something after the slashes. The refused ones lack that start, end right after it, or
    // contain a space or a line break.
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
    // The recorder refers to the local vector, so it has to be taken out again before the test
    // returns.
    os::SetShellOpenRecorder([&](const std::string& address) { handed.push_back(address); });
    // The address is a global that other tests share; the shipped value is put back after the
    // loop.
    const std::string shipped = gWebSiteUrl;
    Open();
    for (const auto& c : cases) {
        handed.clear();
        // Changed while the dialog is open, so the button has to read the address at each click.
        gWebSiteUrl = c.address;
        Click(kCtlVisit);
        if (c.handed) {
            // Handed over once and unaltered, capital letters included.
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
    // The literals are split because e is a hex digit and would otherwise be read as part of the
    // escape before it. Each byte from 0x80 up becomes two: 0xf6 turns into 0xc3 0xb6.
    EXPECT_EQ(Latin1ToUtf8(" Gr\xf6\xdf" "e \xa9"), " Gr\xc3\xb6\xc3\x9f" "e \xc2\xa9");
    EXPECT_EQ(Latin1ToUtf8("plain"), "plain");
    std::string all;
    // Starts at 1 because g_utf8_validate, given a length, rejects a zero byte.
    for (int c = 1; c < 256; ++c) all += char(c);
    std::string utf8 = Latin1ToUtf8(all);
    EXPECT_TRUE(g_utf8_validate(utf8.data(), gssize(utf8.size()), nullptr));
    // Counts characters, not bytes: 127 of one byte and 128 of two make 383 bytes but 255
    // characters.
    EXPECT_EQ(g_utf8_strlen(utf8.data(), gssize(utf8.size())), 255);
}

// ---------------------------------------------------------------------------- keyboard
// The Windows dialog routes no key through the dialog manager, so there Escape and Enter do
// nothing and Tab follows no order. Here, deliberately, they work as in any dialog (a
// keyboard user could not close it otherwise): Escape is Cancel, Enter is OK (or the
// focused push button), and Tab follows the template's order, the Windows dialog
// manager's, instead of GTK's rows on the screen, which jump between the two columns.
void PressKey(GtkWidget* window, guint keyval, GdkModifierType state = GdkModifierType(0)) {
    GdkEvent* event = gdk_event_new(GDK_KEY_PRESS);
    // Freeing the event releases its window, so the event needs a reference of its own.
    event->key.window = GDK_WINDOW(g_object_ref(gtk_widget_get_window(window)));
    event->key.send_event = TRUE;
    event->key.time = GDK_CURRENT_TIME;
    // The hardware key code stays zero, so the dialog has to recognise the key by this value.
    event->key.keyval = keyval;
    event->key.state = state;
    GdkSeat* seat = gdk_display_get_default_seat(gtk_widget_get_display(window));
    // GTK expects a key event to carry a device and complains about one without.
    gdk_event_set_device(event, gdk_seat_get_keyboard(seat));
    // Delivers the event directly, so the handlers have run when this returns and no Pump is
    // needed.
    gtk_main_do_event(event);
    gdk_event_free(event);
}

int32_t FocusedId(const ConfigDialog& dialog) {
    GtkWidget* focus = gtk_window_get_focus(GTK_WINDOW(dialog.window));
    for (const auto& [id, widget] : dialog.controls) {
        // The focus may sit on a widget inside the control, such as the button within a combo box,
        // so ancestors count as well.
        if (focus && (widget == focus || gtk_widget_is_ancestor(focus, widget))) return id;
    }
    // The same value that NextTabStop takes for no focus.
    return -1;
}

TEST(DialogTemplate, TabStopsFollowTheTemplateRoundAndSkipWhatCannotTakeTheFocus) {
    // The predicate tells NextTabStop which controls can take the focus; the order comes from the
    // template alone.
    auto any = [](const DialogControl& c) { return c.kind != ControlKind::Label && c.kind != ControlKind::GroupBox; };
    EXPECT_EQ(NextTabStop(kCtlVideoModeList, false, any), kCtlUseDesktop);
    EXPECT_EQ(NextTabStop(kCtlUseDesktop, true, any), kCtlVideoModeList);
    EXPECT_EQ(NextTabStop(kCtlGamma, false, any), kCtlShowFps) << "the group's label and box are no stops";
    EXPECT_EQ(NextTabStop(kCtlCancel, false, any), kCtlPicture) << "the last control is followed by the picture";
    auto notPicture = [&](const DialogControl& c) { return any(c) && c.kind != ControlKind::Picture; };
    EXPECT_EQ(NextTabStop(kCtlCancel, false, notPicture), kCtlVideoModeList) << "round to the first";
    EXPECT_EQ(NextTabStop(kCtlVideoModeList, true, notPicture), kCtlCancel) << "round to the last";
    EXPECT_EQ(NextTabStop(-1, false, notPicture), kCtlVideoModeList) << "no focus yet: the first";
    EXPECT_EQ(NextTabStop(-1, true, notPicture), kCtlCancel);
    // With a single stop the search has to come round to its start and end there.
    auto onlyOk = [](const DialogControl& c) { return c.id == kCtlOk; };
    EXPECT_EQ(NextTabStop(kCtlOk, false, onlyOk), kCtlOk) << "nowhere else to go";
    EXPECT_EQ(NextTabStop(kCtlVisit, true, onlyOk), kCtlOk);
}

TEST_F(ConfigDialogTest, TabVisitsTheEnabledControlsInTemplateOrder) {
    Settings s = Unusual();  // a fixed mode, music off: the list enabled, the volume not
    // Unusual() hides the time, which would disable the clock buttons and take them out of the
    // round.
    s.showTime = 1;
    SaveSettings(s);
    Open();
    // Gives the round a known start; the last expected stop is this same control.
    gtk_widget_grab_focus(W(kCtlVideoModeList));
    // The volume is absent because it is disabled, and of the two clock buttons only the selected
    // 24-hour one is a stop.
    const int32_t forward[] = {kCtlUseDesktop, kCtlEnableMusic,     kCtlGamma, kCtlShowFps,
                               kCtlExitOnMouseMove, kCtlShowTime, kCtlClock24h, kCtlVisit,
                               kCtlRestoreDefaults, kCtlOk,       kCtlCancel,   kCtlVideoModeList};
    for (int32_t id : forward) {
        PressKey(dialog_.window, GDK_KEY_Tab);
        EXPECT_EQ(FocusedId(dialog_), id);
    }
    // X11 reports Shift+Tab as ISO_Left_Tab, other sources as Tab with the modifier, so both forms
    // must go backwards.
    PressKey(dialog_.window, GDK_KEY_ISO_Left_Tab, GDK_SHIFT_MASK);
    EXPECT_EQ(FocusedId(dialog_), kCtlCancel);
    PressKey(dialog_.window, GDK_KEY_Tab, GDK_SHIFT_MASK);
    EXPECT_EQ(FocusedId(dialog_), kCtlOk);
    EXPECT_EQ(os::gRunMode, os::RunMode::Configure);
}

TEST_F(ConfigDialogTest, EscapeCancelsAndEnterIsOkOrTheFocusedButton) {
    SaveSettings(Unusual());
    Open();
    const std::string before = Registry();
    // Gives Escape an unsaved change to throw away.
    Click(kCtlShowFps);
    PressKey(dialog_.window, GDK_KEY_Escape);
    EXPECT_EQ(os::gRunMode, os::RunMode::Quit);
    EXPECT_EQ(Registry(), before) << "Escape saved";

    Reopen();
    gtk_widget_grab_focus(W(kCtlRestoreDefaults));
    PressKey(dialog_.window, GDK_KEY_Return);
    EXPECT_EQ(os::gRunMode, os::RunMode::Configure) << "Enter on a push button presses that one";
    // The stored settings have music off, so a checked box shows that Restore Defaults was
    // pressed.
    EXPECT_TRUE(Checked(kCtlEnableMusic));
    EXPECT_EQ(Registry(), before);

    // The focus is on a check box now, where Enter must act as OK and not toggle it; the keypad's
    // Enter counts like the main one.
    gtk_widget_grab_focus(W(kCtlShowFps));
    PressKey(dialog_.window, GDK_KEY_KP_Enter);
    EXPECT_EQ(os::gRunMode, os::RunMode::Quit);
    EXPECT_EQ(Stored().musicEnabled, 1) << "Enter elsewhere is OK: the restored defaults are stored";
}

}  // namespace
