// User options: the settings record, its persistence and the embedded defaults file, the
// localised strings of the dialog, and the configuration dialog.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <map>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "archive/archive.h"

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
    // Percent of the window's width and height the room is drawn at: 0 is "auto" (the
    // automatic scale on a software renderer, all of the window on any other), 80 and above
    // all of it (platform.h). Kept in the key beside the eleven values but never written by
    // the saver, so that a save from the dialog leaves it as the user set it; without the
    // line, auto.
    uint32_t renderScalePercent = 0;
};
extern Settings gSettings;

// The video mode that currentMode selects; the desktop entry for an index outside the table.
const VideoMode& SelectedVideoMode(const Settings& settings);

// ---------------------------------------------------------------------------- defaults file
// The embedded "def_settings.txt": lines of key = value; with ';' comments.
struct DefaultsEntry {
    std::string key;
    std::string value;
};
constexpr size_t kMaxDefaults = 100;
struct DefaultsTable {
    std::vector<DefaultsEntry> entries;  // file order, at most kMaxDefaults
};
extern DefaultsTable gDefaultsTable;
// The product web-site address kept from "main_web_site_url".
extern std::string gWebSiteUrl;

// Refills gDefaultsTable from the file's bytes. A line without '=' is reported and kept with
// the whole line as key and value; lines past the hundredth entry are ignored.
void ParseDefaults(const uint8_t* data, size_t size);
// The value of the key (compared without regard to case), lower-cased; empty after a
// message when the file lacks the key.
std::string LookupDefault(std::string_view key);
// "true" 1, "false" 0, otherwise the leading decimal number of the value (0 without digits).
int32_t DefaultInt(std::string_view key);
// Parses the embedded defaults and keeps the web-site address; the first call only.
void ParseEmbeddedDefaults();

// ---------------------------------------------------------------------------- persistence
inline constexpr std::string_view kRegistryKey = "Software\\Quorvane\\Tindervale";

// Fills the settings from the stored values, or from the shipped defaults (which are then
// stored) when there are none; then applies the desktop-size rule.
void LoadSettings(Settings& settings);
// Every stored field from the defaults file; the desktop entry of the table is left alone.
void LoadDefaults(Settings& settings);
// Writes the eleven stored values.
void SaveSettings(const Settings& settings);

// ---------------------------------------------------------------------------- strings file
// The dialog captions: entries of a key line starting with '#' and its text lines, read in
// order from a temporary copy of the embedded UTF-8 file.
struct StringsFile {
    std::string path;  // the temporary copy; deleted by CloseStrings
    std::FILE* stream = nullptr;
};
// Copies the embedded strings file (or `source`) to a new temporary file and opens it.
bool OpenStrings(StringsFile& file);
bool OpenStrings(StringsFile& file, ResourceBlob source);
// The next entry's text lines, each after one blank, as 8-bit text (the low byte of each
// character); empty at the end of the file.
std::string ReadEntry(StringsFile& file);
void CloseStrings(StringsFile& file);

// ---------------------------------------------------------------------------- configuration dialog
// Control ids of the dialog template; the picture has none (0).
enum : int32_t {
#define TV_DIALOG_CONTROL(name, id, ...) name = id,
#include "settings/dialog_controls.def"
#undef TV_DIALOG_CONTROL
};

enum class ControlKind { GroupBox, DropDownList, CheckBox, Label, TrackBar, RadioButton, PushButton, Picture };

struct DialogRect {
    int32_t x = 0;
    int32_t y = 0;
    int32_t width = 0;
    int32_t height = 0;
};
// The dialog font's average character width and height in pixels; a dialog unit is a
// quarter of the one across and an eighth of the other down.
struct DialogBaseUnits {
    int32_t cx = 0;
    int32_t cy = 0;
};

struct DialogControl {
    int32_t id = 0;
    ControlKind kind = ControlKind::Label;
    DialogRect rect;          // dialog units
    const char* caption = ""; // until the strings file replaces it
    bool bottomRow = false;   // placed by the bottom-row rule instead of its rect's y
};
// The settings dialog's controls in dialog units, and its size.
std::span<const DialogControl> ConfigDialogTemplate();
// A control's place in pixels for the font. The bottom row of buttons sits just below the
// Products group and the window is shorter than its template, both by fixed pixel amounts
// of the classic dialog font, scaled to this one's height.
DialogRect PlaceDialogControl(const DialogControl& control, DialogBaseUnits units);
DialogRect ConfigDialogClientRect(DialogBaseUnits units);
// The control Tab moves the focus to from `current`: the next (or with `backwards` the
// previous) in template order that `canFocus` accepts, round from the end to the start;
// `current` itself when no other can take the focus. An id not in the template starts
// from the first control (or the last, backwards).
int32_t NextTabStop(int32_t current, bool backwards, const std::function<bool(const DialogControl&)>& canFocus);

// One open dialog: the system's window and control handles (GTK widgets on Linux, window
// handles on Windows), which only the system's dialog code looks into.
struct ConfigDialog {
    void* window = nullptr;
    std::map<int32_t, void*> controls;  // by template id
    DialogBaseUnits units;
    bool filling = false;  // while the settings are written into the controls
    int32_t lastListEntry = -1;  // the list's entry before the desktop size took its place
};

// Builds the dialog hidden, with its captions and the settings shown; false, with nothing
// built, when there is no display.
bool OpenConfigurationDialog(ConfigDialog& dialog);
void ShowConfigurationDialog(ConfigDialog& dialog);
void CloseConfigurationDialog(ConfigDialog& dialog);
// The Configure mode: the dialog shown and run until RunMode leaves Configure. False when
// there is no display (RunMode is then left alone).
bool RunConfigurationDialog();
// The video-mode list's entries, the captions from the strings file and the settings: what
// OpenConfigurationDialog puts into the controls it has made.
void FillConfigurationDialog(ConfigDialog& dialog);
void ShowSettingsInDialog(ConfigDialog& dialog, const Settings& settings);
void ReadSettingsFromDialog(const ConfigDialog& dialog, Settings& settings);
// What a click (or a toggle) of the control does to the settings and the dialog.
void DialogCommand(ConfigDialog& dialog, int32_t id);

// The controls as the system has them (linux/config_dialog.cpp, windows/config_dialog.cpp).
inline constexpr int32_t kDialogTitle = -1;  // the window itself, for SetDialogCaption
bool IsDialogChecked(const ConfigDialog& dialog, int32_t id);
void SetDialogChecked(ConfigDialog& dialog, int32_t id, bool checked);
void EnableDialogControl(ConfigDialog& dialog, int32_t id, bool enabled);
int32_t TrackBarPosition(const ConfigDialog& dialog, int32_t id);
void SetTrackBarPosition(ConfigDialog& dialog, int32_t id, int32_t position);
int32_t SelectedListEntry(const ConfigDialog& dialog);      // -1 for none
void SelectListEntry(ConfigDialog& dialog, int32_t entry);  // -1 clears the selection
int32_t ListEntryCount(const ConfigDialog& dialog);
void AddListEntry(ConfigDialog& dialog, const std::string& text);
void RemoveListEntry(ConfigDialog& dialog, int32_t entry);
void SetDialogCaption(ConfigDialog& dialog, int32_t id, const std::string& text);  // 8-bit text
// Handles one waiting message or event; false when there was none.
bool PumpDialogMessage(ConfigDialog& dialog);

// The GTK dialog's keys (the Windows dialog has the system's dialog manager), with the
// meaning a dialog manager gives them: Escape is Cancel; Enter presses the push button that
// has the focus, or else OK; Tab and Shift+Tab move the focus through the enabled controls
// in template order (the checked one of the two radio buttons).
enum class DialogKey { Escape, Enter, Tab, BackTab };
void DialogKeyPress(ConfigDialog& dialog, DialogKey key);
// Latin-1 text (a character per byte, as the strings file's entries arrive) as UTF-8.
std::string Latin1ToUtf8(std::string_view text);
