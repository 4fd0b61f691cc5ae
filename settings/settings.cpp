#include "settings/settings.h"

#include "os/os.h"

Settings gSettings;

const VideoMode& SelectedVideoMode(const Settings& settings) {
    int index = settings.currentMode;
    if (index < 0 || index >= kVideoModeCount) index = kDesktopMode;
    return settings.videoModes[size_t(index)];
}

// Until the stored settings land, every run starts from the shipped defaults.
void LoadSettings(Settings& settings) {
    settings.currentMode = 3;
    settings.gamma = 3;
    settings.showFps = 0;
    settings.showTime = 1;
    settings.exitOnMouseMove = 0;
    settings.soundEffectsEnabled = 1;
    settings.musicEnabled = 1;
    settings.musicVolume = 35;
    settings.volume = 35;
    settings.useDesktopMode = 1;
    settings.clock24h = 0;
    if (settings.useDesktopMode) {
        os::ScreenSize screen = os::PrimaryScreenSize();
        settings.videoModes[kDesktopMode] = {screen.width, screen.height, 16};
        settings.currentMode = kDesktopMode;
    }
}
