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
// of that name, of this user, on this display.
void CheckSingleInstance();
bool IsRunningCopy(const os::ProcessInfo& process, uint32_t userId, std::string_view display);

// ---------------------------------------------------------------------------- hack mode
// The options of an X11 screensaver hack, beside the Windows switches. Settings given here
// override the stored ones for one run; the rest come from the settings store.
struct HackOptions {
    enum class Target { Root, Window, WindowId };
    bool isHack = false;  // false: the Windows switches decide
    Target target = Target::Window;
    unsigned long windowId = 0;
    int8_t showFps = -1, music = -1, clock24h = -1;  // -1 keeps the stored setting
    float volume = -1, gamma = -1;
    int32_t renderScalePercent = -1;
    std::string error;  // set when the command line is wrong: what is wrong with it
};
struct HackOptionInfo {
    std::string_view name;  // with one dash; two dashes are accepted as well
    bool takesValue;
};
const std::vector<HackOptionInfo>& HackOptionTable();
// A window number in hex (0x...) or decimal; false for anything else, 0 included.
bool ParseWindowId(std::string_view text, unsigned long* out);
// `args` without the program name; `windowVariable` is $XSCREENSAVER_WINDOW or null.
HackOptions ParseHackOptions(const std::vector<std::string_view>& args, const char* windowVariable);
void ApplyHackOptions(const HackOptions& options, Settings& settings);
// Runs the hack until its host ends it; returns the exit status (1 after a message on
// stderr when the command line, the window or its GL context is unusable).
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
