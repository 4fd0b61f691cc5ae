// User options: the settings record, its persistence and the embedded defaults file, the
// localised strings of the dialog, and the configuration dialog.
#pragma once

#include <array>
#include <cstdint>
#include <string>

// ---------------------------------------------------------------------------- video modes
struct VideoMode {
    int32_t width = 0;
    int32_t height = 0;
    int32_t bitsPerPixel = 0;
};

constexpr int kVideoModeCount = 11;
constexpr int kDesktopMode = 10;  // filled at run time with the primary screen size

// ---------------------------------------------------------------------------- settings
struct Settings {
    std::array<VideoMode, kVideoModeCount> videoModes{{
        {800, 600, 16}, {800, 600, 32}, {1024, 768, 16}, {1024, 768, 32},
        {1280, 1024, 16}, {1280, 1024, 32}, {1152, 864, 16}, {1152, 864, 32},
        {1600, 1200, 16}, {1600, 1200, 32}, {0, 0, 16},
    }};
    int32_t currentMode = 0;
    float gamma = 0;
    uint8_t showFps = 0;
    uint8_t showTime = 0;
    uint8_t exitOnMouseMove = 0;
    uint8_t soundEffectsEnabled = 0;  // stored and loaded, read by nothing
    uint8_t musicEnabled = 0;
    float musicVolume = 0;            // stored and loaded, read by nothing
    float volume = 0;                 // output volume 0..100 for the music
    uint8_t useDesktopMode = 0;
    uint8_t clock24h = 0;
};
extern Settings gSettings;

// The video mode that currentMode selects; the desktop entry for an index outside the table.
const VideoMode& SelectedVideoMode(const Settings& settings);

// ---------------------------------------------------------------------------- persistence
// Fills the settings from the stored values, or from the shipped defaults (which are then
// stored) when there are none; then applies the desktop-size rule.
void LoadSettings(Settings& settings);
