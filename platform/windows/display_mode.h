// The saver's display-mode change on Windows, over a table of the two system calls so that
// a test can stand in for the display (wine on a virtual display refuses every other mode).
#pragma once

#include <windows.h>

#include <cstdint>

struct DisplayModeCalls {
    BOOL(WINAPI* readCurrent)(LPCSTR device, DWORD mode, DEVMODEA* out) = EnumDisplaySettingsA;
    LONG(WINAPI* change)(DEVMODEA* mode, DWORD flags) = ChangeDisplaySettingsA;
};

enum class ModeSwitch : uint8_t {
    Unchanged,   // the desktop already has the size: nothing was asked
    Switched,    // the temporary full-screen change is in force
    Unreadable,  // the current settings could not be read; the desktop stays as it is
    Refused,     // the change was refused; the desktop stays as it is
};

// Asks for the current mode with only its pixel size replaced, as a temporary full-screen
// change (its depth and refresh rate stay the desktop's).
ModeSwitch SwitchDisplayMode(const DisplayModeCalls& calls, int32_t width, int32_t height);
// Puts the registry's mode back after a switch; nothing otherwise.
void RestoreDisplayMode(const DisplayModeCalls& calls, ModeSwitch done);
