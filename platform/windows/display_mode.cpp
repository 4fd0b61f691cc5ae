/*
 * Changes the desktop's pixel size and puts it back: the ModeSwitch that the first function
 * returns is the only record of what happened, and the second acts on it only when it is Switched.
 */
#include "platform/windows/display_mode.h"

ModeSwitch SwitchDisplayMode(const DisplayModeCalls& calls, int32_t width, int32_t height) {
    DEVMODEA mode{};
    // EnumDisplaySettingsA needs the structure's size filled in before the call.
    mode.dmSize = sizeof mode;
    if (!calls.readCurrent(nullptr, ENUM_CURRENT_SETTINGS, &mode)) return ModeSwitch::Unreadable;
    if (int32_t(mode.dmPelsWidth) == width && int32_t(mode.dmPelsHeight) == height) {
        return ModeSwitch::Unchanged;  // the desktop's own size: a change would only flicker
    }
    mode.dmPelsWidth = DWORD(width);
    mode.dmPelsHeight = DWORD(height);
    mode.dmFields |= DM_PELSWIDTH | DM_PELSHEIGHT;
    return calls.change(&mode, CDS_FULLSCREEN) == DISP_CHANGE_SUCCESSFUL ? ModeSwitch::Switched
                                                                         : ModeSwitch::Refused;
}

void RestoreDisplayMode(const DisplayModeCalls& calls, ModeSwitch done) {
    if (done == ModeSwitch::Switched) calls.change(nullptr, 0);
}
