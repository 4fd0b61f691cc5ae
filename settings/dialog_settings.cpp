// The settings dialog above the system's controls: what it shows, what each command does,
// the captions' order and the dialog's message loop.
#include <chrono>
#include <cmath>
#include <string>
#include <thread>

#include "os/os.h"
#include "settings/settings.h"

namespace {

// The strings file's entries after the discarded first one belong to these, in order.
constexpr int32_t kCaptionOrder[] = {
    kDialogTitle,     kCtlVideoModeGroup,  kCtlSoundGroup,      kCtlGraphicsGroup, kCtlProductsGroup,
    kCtlMiscGroup,    kCtlUseDesktop,      kCtlEnableMusic,     kCtlVolumeLabel,   kCtlGammaLabel,
    kCtlVisitLabel,   kCtlVisit,           kCtlRestoreDefaults, kCtlOk,            kCtlCancel,
    kCtlShowFps,      kCtlExitOnMouseMove, kCtlShowTime,        kCtlClock24h,      kCtlClock12h,
};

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
    const int32_t entries = ListEntryCount(dialog);
    if (desktop) {
        if (entries == kDesktopMode) {
            const os::ScreenSize screen = os::PrimaryScreenSize();
            AddListEntry(dialog, std::to_string(screen.width) + "x" + std::to_string(screen.height) + " (desktop)");
        }
        SelectListEntry(dialog, kDesktopMode);
        return;
    }
    if (entries > kDesktopMode) RemoveListEntry(dialog, kDesktopMode);
    if (!IsListEntry(SelectedListEntry(dialog))) {
        SelectListEntry(dialog, IsListEntry(dialog.lastListEntry) ? dialog.lastListEntry : FallbackListEntry());
    }
}

void EnableVolume(ConfigDialog& dialog, bool musicEnabled) {
    EnableDialogControl(dialog, kCtlVolume, musicEnabled);
    EnableDialogControl(dialog, kCtlVolumeLabel, musicEnabled);
}

void EnableClockFormat(ConfigDialog& dialog, bool showTime) {
    EnableDialogControl(dialog, kCtlClock12h, showTime);
    EnableDialogControl(dialog, kCtlClock24h, showTime);
}

// Without a readable strings file the template's own captions stay.
void ReadCaptions(ConfigDialog& dialog) {
    StringsFile file;
    if (!OpenStrings(file)) return;
    ReadEntry(file);  // the first entry goes with the byte-order mark
    for (int32_t id : kCaptionOrder) SetDialogCaption(dialog, id, ReadEntry(file));
    CloseStrings(file);
}

void FillVideoModeList(ConfigDialog& dialog) {
    Settings table;  // the fixed entries only
    for (int i = 0; i < kDesktopMode; ++i) {
        const VideoMode& mode = table.videoModes[size_t(i)];
        AddListEntry(dialog, std::to_string(mode.width) + "x" + std::to_string(mode.height) + "x" +
                                 std::to_string(mode.bitsPerPixel));
    }
    SelectListEntry(dialog, 0);
}

}  // namespace

void FillConfigurationDialog(ConfigDialog& dialog) {
    FillVideoModeList(dialog);
    ReadCaptions(dialog);
    ShowSettingsInDialog(dialog, gSettings);
}

bool RunConfigurationDialog() {
    ConfigDialog dialog;
    if (!OpenConfigurationDialog(dialog)) return false;
    ShowConfigurationDialog(dialog);
    // The pass counter is never reset: the first hundred passes run without a pause so that
    // the window appears at once, later idle passes sleep so that the loop does not spin.
    uint64_t passes = 0;
    while (os::gRunMode == os::RunMode::Configure) {
        const bool dispatched = PumpDialogMessage(dialog);
        if (++passes > 100 && !dispatched) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    CloseConfigurationDialog(dialog);
    return true;
}

// A system may report a check box set from here as toggled, just as a click; `filling`
// keeps those echoes from reaching DialogCommand.
void ShowSettingsInDialog(ConfigDialog& dialog, const Settings& settings) {
    dialog.filling = true;
    dialog.lastListEntry = IsListEntry(settings.currentMode) ? settings.currentMode : -1;
    if (IsListEntry(settings.currentMode)) {
        ShowDesktopEntry(dialog, false);
        SelectListEntry(dialog, settings.currentMode);
    }
    ShowDesktopEntry(dialog, settings.useDesktopMode);
    SetDialogChecked(dialog, kCtlShowFps, settings.showFps);
    SetDialogChecked(dialog, kCtlShowTime, settings.showTime);
    SetDialogChecked(dialog, kCtlExitOnMouseMove, settings.exitOnMouseMove);
    SetDialogChecked(dialog, kCtlClock24h, settings.clock24h);
    SetDialogChecked(dialog, kCtlClock12h, !settings.clock24h);
    SetDialogChecked(dialog, kCtlEnableMusic, settings.musicEnabled);
    SetDialogChecked(dialog, kCtlUseDesktop, settings.useDesktopMode);
    SetTrackBarPosition(dialog, kCtlVolume, int32_t(std::trunc(settings.volume)));
    SetTrackBarPosition(dialog, kCtlGamma, int32_t(std::trunc(settings.gamma * 25)));
    EnableVolume(dialog, settings.musicEnabled);
    EnableDialogControl(dialog, kCtlVideoModeList, !settings.useDesktopMode);
    EnableClockFormat(dialog, settings.showTime);
    dialog.filling = false;
}

void ReadSettingsFromDialog(const ConfigDialog& dialog, Settings& settings) {
    settings.useDesktopMode = IsDialogChecked(dialog, kCtlUseDesktop);
    if (settings.useDesktopMode) {
        os::ScreenSize screen = os::PrimaryScreenSize();
        settings.videoModes[kDesktopMode] = {screen.width, screen.height, 16};
        settings.currentMode = kDesktopMode;
    } else {
        int32_t entry = SelectedListEntry(dialog);
        settings.currentMode = IsListEntry(entry) ? entry : FallbackListEntry();
    }
    settings.showFps = IsDialogChecked(dialog, kCtlShowFps);
    settings.clock24h = IsDialogChecked(dialog, kCtlClock24h);
    settings.showTime = IsDialogChecked(dialog, kCtlShowTime);
    settings.exitOnMouseMove = IsDialogChecked(dialog, kCtlExitOnMouseMove);
    settings.musicEnabled = IsDialogChecked(dialog, kCtlEnableMusic);
    settings.soundEffectsEnabled = 0;  // no control of its own
    settings.musicVolume = 0;
    settings.volume = float(TrackBarPosition(dialog, kCtlVolume));
    settings.gamma = float(TrackBarPosition(dialog, kCtlGamma)) * 0.04f;
}

void DialogCommand(ConfigDialog& dialog, int32_t id) {
    if (dialog.filling) return;
    // The check boxes set their setting from what they show, which is the flip of the old
    // value as long as the two agree, and brings them back together if they ever do not.
    switch (id) {
        case kCtlEnableMusic:
            gSettings.musicEnabled = IsDialogChecked(dialog, kCtlEnableMusic);
            EnableVolume(dialog, gSettings.musicEnabled);
            break;
        case kCtlUseDesktop:
            gSettings.useDesktopMode = IsDialogChecked(dialog, kCtlUseDesktop);
            EnableDialogControl(dialog, kCtlVideoModeList, !gSettings.useDesktopMode);
            if (gSettings.useDesktopMode && IsListEntry(SelectedListEntry(dialog))) {
                dialog.lastListEntry = SelectedListEntry(dialog);
            }
            ShowDesktopEntry(dialog, gSettings.useDesktopMode);
            break;
        case kCtlShowTime:
            gSettings.showTime = IsDialogChecked(dialog, kCtlShowTime);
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
