// A display mode switch of our own through RandR, for a mode SDL does not list: with SDL's
// RandR layer off (a display whose default screen is not the first) SDL knows the desktop
// mode of that screen and no other.
#pragma once

#include "os/os.h"

// True when the CRTC that shows the room offers a mode of exactly width x height.
bool ScreenOffersMode(int width, int height, const os::Monitor& room);
// Switches that CRTC to the mode, growing the screen first when the mode does not fit it;
// false, with nothing changed, when there is no such mode or the server refuses.
bool SwitchScreenMode(int width, int height, const os::Monitor& room);
// Puts back the CRTC's mode, then the screen's size; nothing when nothing was switched.
void RestoreScreenMode();
