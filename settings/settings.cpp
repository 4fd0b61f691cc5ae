/*
 * Holds the shared settings record and guards indexing into its mode table.
 */
#include "settings/settings.h"

Settings gSettings;

const VideoMode& SelectedVideoMode(const Settings& settings) {
    int index = settings.currentMode;
    if (index < 0 || index >= kVideoModeCount) index = kDesktopMode;
    return settings.videoModes[size_t(index)];
}
