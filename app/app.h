// The application shell: process entry, the command line and run modes, the saver's
// start-up and shutdown, the main loop and the preview.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "os/os.h"

struct Settings;

// The executable name that the single-instance test looks for.
inline constexpr std::string_view kExecutableName = "Tindervale.scr";

// The decimal window number that follows /c or /p; 0 until set.
extern int32_t gParentWindowNumber;

// Rebuilds the command-line text from argv: the program name quoted, the arguments joined
// by blanks.
std::string CommandLineFromArgs(int argc, char** argv);
os::RunMode ParseCommandLine(std::string_view commandLine);

// Ends the process with status 0 when another copy of the saver is running: a live process
// of that name (or of this copy's name, or of the same file), of this user, on this display.
void CheckSingleInstance();
bool IsRunningCopy(const os::ProcessInfo& process, const os::ProcessInfo& self);

// ---------------------------------------------------------------------------- hack mode
// The options of an X11 screensaver hack, beside the Windows switches. Settings given here
// override the stored ones for one run; the rest come from the settings store.
// The size and place of the window -window opens, from -geometry.
struct HackGeometry {
    int32_t width = 1024, height = 768;  // the proportions the room is framed for
    int32_t x = 0, y = 0;
    bool placed = false;                 // false: the window manager places it
    bool fromRight = false, fromBottom = false;  // x, y count from the far edges
};
struct HackOptions {
    enum class Target { Root, Window, WindowId };
    enum class Action { Run, Help, Version };
    bool isHack = false;  // false: the Windows switches decide
    Action action = Action::Run;
    Target target = Target::Window;
    unsigned long windowId = 0;
    int8_t showFps = -1, music = -1, clock24h = -1;  // -1 keeps the stored setting
    float volume = -1, gamma = -1;
    int32_t renderScalePercent = -1;
    bool fromDefaults = false;     // what is not given comes from the shipped defaults
    int64_t delayMicroseconds = 0;  // the least time between two frames' starts; 0: no cap
    std::string display;            // empty: $DISPLAY
    HackGeometry geometry;
    std::string error;  // set when the command line is wrong: what is wrong with it
};
struct HackOptionInfo {
    std::string_view name;  // with one dash; two dashes are accepted as well
    bool takesValue;
    std::string_view value;  // what the usage calls the value
    std::string_view help;   // one line of the usage
};
const std::vector<HackOptionInfo>& HackOptionTable();
// A window number in hex (0x...) or decimal; false for anything else, 0 included.
bool ParseWindowId(std::string_view text, unsigned long* out);
// `args` without the program name; `windowVariable` is $XSCREENSAVER_WINDOW or null.
HackOptions ParseHackOptions(const std::vector<std::string_view>& args, const char* windowVariable);
void ApplyHackOptions(const HackOptions& options, Settings& settings);
// The usage: every option with its line, or the short form an unknown option gets.
std::string HackUsage(bool full);
// "tindervale " and the version.
std::string VersionText();
// Runs the hack until its host ends it; returns the exit status (1 after a message on
// stderr when the command line or the window is unusable).
int RunHack(const HackOptions& options);

int SaverMain(int argc, char** argv);
void RunSaver();
void LoadSequence();
// Fills the scene's hooks and the world's passes of the frame.
void ConnectWorld();
void RunMainLoop();
void CheckInput();
void ShutdownSaver();
// The picture inside the host window gParentWindowNumber; ends the process once the window
// is closed or destroyed, returns only when no child window could be made in it.
void RunPreview();
