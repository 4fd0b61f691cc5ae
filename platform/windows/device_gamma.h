// The display's gamma ramp on Windows, over a table of the two system calls so that a test
// can stand in for the driver (wine on a virtual display refuses both).
#pragma once

#include <windows.h>

#include "platform/platform.h"

struct DeviceGammaCalls {
    BOOL(WINAPI* read)(HDC dc, LPVOID ramp) = GetDeviceGammaRamp;
    BOOL(WINAPI* write)(HDC dc, LPVOID ramp) = SetDeviceGammaRamp;
};

// The ramp the display had before the saver's first change.
struct SavedDeviceGamma {
    bool saved = false;
    GammaRamp ramp;
};

// Reads the ramp once; a driver that cannot read it leaves `saved` false, and then nothing
// below writes to the display.
void SaveDeviceGamma(const DeviceGammaCalls& calls, HDC dc, SavedDeviceGamma& saved);
// The power curve of `exponent`, where a ramp was saved; a refusal is ignored.
void ApplyDeviceGamma(const DeviceGammaCalls& calls, HDC dc, const SavedDeviceGamma& saved, double exponent);
// The saved ramp exactly, then forgets it.
void RestoreDeviceGamma(const DeviceGammaCalls& calls, HDC dc, SavedDeviceGamma& saved);
// The exponent the current ramp implies; a failed read measures zeros.
double MeasureDeviceGamma(const DeviceGammaCalls& calls, HDC dc);
