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
    gtk_combo_box_set_active(GTK_COMBO_BOX(Control(dialog, kCtlVideoModeList)),
                             IsListEntry(settings.currentMode) ? settings.currentMode : -1);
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
            if (!gSettings.useDesktopMode && !IsListEntry(SelectedListEntry(dialog))) {
                gtk_combo_box_set_active(GTK_COMBO_BOX(Control(dialog, kCtlVideoModeList)), FallbackListEntry());
            }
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
