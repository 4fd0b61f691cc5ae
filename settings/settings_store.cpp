// The settings in the per-user registry key: eleven DWORD values, and the render scale that
// only the user writes.
#include <array>
#include <cmath>
#include <span>
#include <vector>

#include "os/byte_reader.h"
#include "os/os.h"
#include "settings/settings.h"

namespace {

// Reads one value with its own open, query and close of the key.
bool ReadValue(std::string_view name, uint32_t* out) {
    os::RegistryHandle key = nullptr;
    if (os::OpenRegistryKey(os::kCurrentUserKey, kRegistryKey, os::reg::ReadAccess, &key) !=
        os::reg::Ok) {
        return false;
    }
    uint8_t data[4] = {};
    uint32_t size = sizeof data;
    uint32_t type = 0;
    bool ok = os::QueryRegistryValue(key, name, &type, data, &size) == os::reg::Ok &&
              type == os::reg::Dword && size == 4;
    os::CloseRegistryKey(key);
    if (ok) *out = os::ByteReader(data, sizeof data).U32();
    return ok;
}

// Floats are kept as their integer part (toward zero); nothing negative or beyond 32 bits.
uint32_t Truncate(float value) {
    if (!(value > 0)) return 0;
    if (value >= 4294967296.0f) return UINT32_MAX;
    return uint32_t(value);
}

// A hand-edited value must not drive the display ramp or the mixer out of range.
float Clamped(uint32_t value, float high) { return std::fmin(float(value), high); }

// The desktop size for the desktop setting, and also for an index the table does not have
// (only a hand-edited key holds one).
void ApplyDesktopMode(Settings& settings) {
    bool outside = settings.currentMode < 0 || settings.currentMode >= kDesktopMode;
    if (!settings.useDesktopMode && !outside) return;
    os::ScreenSize screen = os::PrimaryScreenSize();
    settings.videoModes[kDesktopMode] = {screen.width, screen.height, 16};
    settings.currentMode = kDesktopMode;
}

// The eleven values in the order they are stored, as the settings hold them.
constexpr size_t kStoredValues = 11;
std::array<os::RegistryDword, kStoredValues> StoredValues(const Settings& settings) {
    return {{
        {"Resolution:", uint32_t(settings.currentMode)},
        {"Gamma:", Truncate(settings.gamma)},
        {"Fps:", settings.showFps != 0},
        {"Clock:", settings.showTime != 0},
        {"ExitMM:", settings.exitOnMouseMove != 0},
        {"Enable sound:", settings.soundEffectsEnabled != 0},
        {"Enable music:", settings.musicEnabled != 0},
        {"Music volume:", Truncate(settings.musicVolume)},
        {"Sound volume:", Truncate(settings.volume)},
        {"Usemon:", settings.useDesktopMode != 0},
        {"Style24h:", settings.clock24h != 0},
    }};
}

// The inverse of StoredValues; a hand-edited value out of range is held to the range.
void TakeStoredValues(const std::array<os::RegistryDword, kStoredValues>& v, Settings& settings) {
    settings.currentMode = int32_t(v[0].value);
    settings.gamma = Clamped(v[1].value, 4);
    settings.showFps = v[2].value != 0;
    settings.showTime = v[3].value != 0;
    settings.exitOnMouseMove = v[4].value != 0;
    settings.soundEffectsEnabled = v[5].value != 0;
    settings.musicEnabled = v[6].value != 0;
    settings.musicVolume = Clamped(v[7].value, 100);
    settings.volume = Clamped(v[8].value, 100);
    settings.useDesktopMode = v[9].value != 0;
    settings.clock24h = v[10].value != 0;
}

bool StoreValues(std::span<const os::RegistryDword> values) {
    os::RegistryHandle key = nullptr;
    if (os::CreateRegistryKey(os::kCurrentUserKey, kRegistryKey, os::reg::WriteAccess, &key) != os::reg::Ok) {
        return false;
    }
    const bool stored = os::SetRegistryDwords(key, values) == os::reg::Ok;
    os::CloseRegistryKey(key);
    return stored;
}

}  // namespace

void LoadDefaults(Settings& settings) {
    settings.currentMode = DefaultInt("CurrRes");
    settings.gamma = float(DefaultInt("Gamma"));
    settings.showFps = DefaultInt("ShowFPS") != 0;
    settings.showTime = DefaultInt("ShowTime") != 0;
    settings.exitOnMouseMove = DefaultInt("ExitOnMouseMove") != 0;
    settings.soundEffectsEnabled = DefaultInt("SFX") != 0;
    settings.musicEnabled = DefaultInt("Music") != 0;
    settings.musicVolume = float(DefaultInt("MusicVolume"));
    settings.volume = float(DefaultInt("MusicVolume"));  // the file has no key of its own for it
    settings.useDesktopMode = DefaultInt("UseDktpSet") != 0;
    settings.clock24h = DefaultInt("DigClock_24H") != 0;
    settings.renderScalePercent = 0;  // auto: the defaults file has no key for it
}

// The eleven values go into the key in one replacement of its file: a kill at any moment
// leaves the key as it was or complete, never with values missing. A key that cannot be
// opened is skipped silently.
void SaveSettings(const Settings& settings) { StoreValues(StoredValues(settings)); }

// Each value the key holds is kept; only the ones it lacks (all of them on a first run, or
// in a file that cannot be read) come from the defaults, and only those are written back,
// as the desktop rule leaves them, so that the key says what the saver uses.
void LoadSettings(Settings& settings) {
    std::array<os::RegistryDword, kStoredValues> values = StoredValues(settings);
    std::array<bool, kStoredValues> missing{};
    bool anyMissing = false;
    for (size_t i = 0; i < kStoredValues; ++i) {
        missing[i] = !ReadValue(values[i].name, &values[i].value);
        anyMissing = anyMissing || missing[i];
    }
    if (anyMissing) {
        Settings defaults = settings;
        LoadDefaults(defaults);
        const std::array<os::RegistryDword, kStoredValues> fallback = StoredValues(defaults);
        for (size_t i = 0; i < kStoredValues; ++i) {
            if (missing[i]) values[i].value = fallback[i].value;
        }
    }
    TakeStoredValues(values, settings);
    // Without the line the scale is automatic (0).
    uint32_t scale = 0;
    settings.renderScalePercent = ReadValue("Render scale:", &scale) ? scale : 0;
    ApplyDesktopMode(settings);
    if (!anyMissing) return;
    const std::array<os::RegistryDword, kStoredValues> stored = StoredValues(settings);
    std::vector<os::RegistryDword> added;
    for (size_t i = 0; i < kStoredValues; ++i) {
        if (missing[i]) added.push_back(stored[i]);
    }
    StoreValues(added);
}
