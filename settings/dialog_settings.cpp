// The settings in the dialog's controls and back, and what each command does.
#include <gtk/gtk.h>

#include <cmath>

#include "os/os.h"
#include "settings/settings.h"

namespace {

GtkWidget* Control(const ConfigDialog& dialog, int32_t id) { return dialog.controls.at(id); }

bool IsChecked(const ConfigDialog& dialog, int32_t id) {
    return gtk_toggle_button_get_active(GTK_TOGGLE_BUTTON(Control(dialog, id)));
}

void SetChecked(ConfigDialog& dialog, int32_t id, bool checked) {
    gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(Control(dialog, id)), checked);
}

void Enable(ConfigDialog& dialog, int32_t id, bool enabled) { gtk_widget_set_sensitive(Control(dialog, id), enabled); }

int32_t Position(const ConfigDialog& dialog, int32_t id) {
    return int32_t(std::lround(gtk_range_get_value(GTK_RANGE(Control(dialog, id)))));
}

int32_t SelectedListEntry(const ConfigDialog& dialog) {
    return gtk_combo_box_get_active(GTK_COMBO_BOX(Control(dialog, kCtlVideoModeList)));
}

bool IsListEntry(int32_t index) { return index >= 0 && index < kDesktopMode; }

// The entry a cleared "Use Desktop Settings" falls back to when the list has no selection:
// the shipped fixed mode, so that a list entry, never the desktop, is what gets stored.
int32_t FallbackListEntry() {
    int32_t mode = DefaultInt("CurrRes");
    return IsListEntry(mode) ? mode : 0;
}

// While the desktop size is in use the (disabled) list shows it as an extra last entry, so
// that it never looks empty; the entry goes again when a list entry is to be chosen, and
// the list then shows the one it showed before (lastListEntry), or the shipped one.
void ShowDesktopEntry(ConfigDialog& dialog, bool desktop) {
    GtkComboBox* list = GTK_COMBO_BOX(Control(dialog, kCtlVideoModeList));
    const int entries = gtk_tree_model_iter_n_children(gtk_combo_box_get_model(list), nullptr);
    if (desktop) {
        if (entries == kDesktopMode) {
            const os::ScreenSize screen = os::PrimaryScreenSize();
            const std::string text = std::to_string(screen.width) + "x" + std::to_string(screen.height) + " (desktop)";
            gtk_combo_box_text_append_text(GTK_COMBO_BOX_TEXT(list), text.c_str());
        }
        gtk_combo_box_set_active(list, kDesktopMode);
        return;
    }
    if (entries > kDesktopMode) gtk_combo_box_text_remove(GTK_COMBO_BOX_TEXT(list), kDesktopMode);
    if (!IsListEntry(gtk_combo_box_get_active(list))) {
        gtk_combo_box_set_active(list, IsListEntry(dialog.lastListEntry) ? dialog.lastListEntry : FallbackListEntry());
    }
}

// Windows dialogs take Tab stops from the template; a radio group is one stop, its checked
// button.
bool CanTakeFocus(const ConfigDialog& dialog, const DialogControl& control) {
    switch (control.kind) {
        case ControlKind::DropDownList:
        case ControlKind::CheckBox:
        case ControlKind::TrackBar:
        case ControlKind::PushButton:
            break;
        case ControlKind::RadioButton:
            if (!IsChecked(dialog, control.id)) return false;
            break;
        default:
            return false;
    }
    GtkWidget* widget = Control(dialog, control.id);
    return gtk_widget_is_sensitive(widget) && gtk_widget_get_visible(widget);
}

int32_t FocusedControl(const ConfigDialog& dialog) {
    // A drop-down list hands the focus to a button inside it.
    GtkWidget* focus = gtk_window_get_focus(GTK_WINDOW(dialog.window));
    for (const auto& [id, widget] : dialog.controls) {
        if (focus && (widget == focus || gtk_widget_is_ancestor(focus, widget))) return id;
    }
    return -1;
}

bool IsPushButton(int32_t id) {
    for (const DialogControl& control : ConfigDialogTemplate()) {
        if (control.id == id) return control.kind == ControlKind::PushButton;
    }
    return false;
}

void EnableVolume(ConfigDialog& dialog, bool musicEnabled) {
    Enable(dialog, kCtlVolume, musicEnabled);
    Enable(dialog, kCtlVolumeLabel, musicEnabled);
}

void EnableClockFormat(ConfigDialog& dialog, bool showTime) {
    Enable(dialog, kCtlClock12h, showTime);
    Enable(dialog, kCtlClock24h, showTime);
}

}  // namespace

// GTK reports a check box set from here as toggled, just as a click; `filling` keeps those
// echoes from reaching DialogCommand.
void ShowSettingsInDialog(ConfigDialog& dialog, const Settings& settings) {
    dialog.filling = true;
    dialog.lastListEntry = IsListEntry(settings.currentMode) ? settings.currentMode : -1;
    if (IsListEntry(settings.currentMode)) {
        ShowDesktopEntry(dialog, false);
        gtk_combo_box_set_active(GTK_COMBO_BOX(Control(dialog, kCtlVideoModeList)), settings.currentMode);
    }
    ShowDesktopEntry(dialog, settings.useDesktopMode);
    SetChecked(dialog, kCtlShowFps, settings.showFps);
    SetChecked(dialog, kCtlShowTime, settings.showTime);
    SetChecked(dialog, kCtlExitOnMouseMove, settings.exitOnMouseMove);
    SetChecked(dialog, kCtlClock24h, settings.clock24h);
    SetChecked(dialog, kCtlClock12h, !settings.clock24h);
    SetChecked(dialog, kCtlEnableMusic, settings.musicEnabled);
    SetChecked(dialog, kCtlUseDesktop, settings.useDesktopMode);
    gtk_range_set_value(GTK_RANGE(Control(dialog, kCtlVolume)), std::trunc(settings.volume));
    gtk_range_set_value(GTK_RANGE(Control(dialog, kCtlGamma)), std::trunc(settings.gamma * 25));
    EnableVolume(dialog, settings.musicEnabled);
    Enable(dialog, kCtlVideoModeList, !settings.useDesktopMode);
    EnableClockFormat(dialog, settings.showTime);
    dialog.filling = false;
}

void ReadSettingsFromDialog(const ConfigDialog& dialog, Settings& settings) {
    settings.useDesktopMode = IsChecked(dialog, kCtlUseDesktop);
    if (settings.useDesktopMode) {
        os::ScreenSize screen = os::PrimaryScreenSize();
        settings.videoModes[kDesktopMode] = {screen.width, screen.height, 16};
        settings.currentMode = kDesktopMode;
    } else {
        int32_t entry = SelectedListEntry(dialog);
        settings.currentMode = IsListEntry(entry) ? entry : FallbackListEntry();
    }
    settings.showFps = IsChecked(dialog, kCtlShowFps);
    settings.clock24h = IsChecked(dialog, kCtlClock24h);
    settings.showTime = IsChecked(dialog, kCtlShowTime);
    settings.exitOnMouseMove = IsChecked(dialog, kCtlExitOnMouseMove);
    settings.musicEnabled = IsChecked(dialog, kCtlEnableMusic);
    settings.soundEffectsEnabled = 0;  // no control of its own
    settings.musicVolume = 0;
    settings.volume = float(Position(dialog, kCtlVolume));
    settings.gamma = float(Position(dialog, kCtlGamma)) * 0.04f;
}

void DialogCommand(ConfigDialog& dialog, int32_t id) {
    if (dialog.filling) return;
    // The check boxes set their setting from what they show, which is the flip of the old
    // value as long as the two agree, and brings them back together if they ever do not.
    switch (id) {
        case kCtlEnableMusic:
            gSettings.musicEnabled = IsChecked(dialog, kCtlEnableMusic);
            EnableVolume(dialog, gSettings.musicEnabled);
            break;
        case kCtlUseDesktop:
            gSettings.useDesktopMode = IsChecked(dialog, kCtlUseDesktop);
            Enable(dialog, kCtlVideoModeList, !gSettings.useDesktopMode);
            if (gSettings.useDesktopMode && IsListEntry(SelectedListEntry(dialog))) {
                dialog.lastListEntry = SelectedListEntry(dialog);
            }
            ShowDesktopEntry(dialog, gSettings.useDesktopMode);
            break;
        case kCtlShowTime:
            gSettings.showTime = IsChecked(dialog, kCtlShowTime);
            EnableClockFormat(dialog, gSettings.showTime);
            break;
        case kCtlVisit:
            os::ShellOpen(gWebSiteUrl);
            break;
        case kCtlRestoreDefaults:
            LoadDefaults(gSettings);
            ShowSettingsInDialog(dialog, gSettings);
            break;
        case kCtlOk:
            ReadSettingsFromDialog(dialog, gSettings);
            SaveSettings(gSettings);
            os::gRunMode = os::RunMode::Quit;
            break;
        case kCtlCancel:
            os::gRunMode = os::RunMode::Quit;
            break;
        default:
            break;
    }
}

void DialogKeyPress(ConfigDialog& dialog, DialogKey key) {
    const int32_t focused = FocusedControl(dialog);
    switch (key) {
        case DialogKey::Escape:
            DialogCommand(dialog, kCtlCancel);
            break;
        case DialogKey::Enter:
            DialogCommand(dialog, IsPushButton(focused) ? focused : kCtlOk);
            break;
        case DialogKey::Tab:
        case DialogKey::BackTab: {
            const int32_t next = NextTabStop(focused, key == DialogKey::BackTab,
                                             [&](const DialogControl& c) { return CanTakeFocus(dialog, c); });
            if (next != focused || focused < 0) gtk_widget_grab_focus(Control(dialog, next));
            break;
        }
    }
}
