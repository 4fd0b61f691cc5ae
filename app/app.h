// The application shell: process entry, the command line and run modes, the saver's
// start-up and shutdown, the main loop and the preview.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "os/os.h"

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
