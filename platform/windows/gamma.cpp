// Display gamma through the primary display's device ramp. The screen's own DC is used, not
// the window's, so that the ramp can still be put back after the window has gone.
#include <windows.h>

#include "platform/platform.h"
#include "platform/windows/device_gamma.h"

namespace {

SavedDeviceGamma gSaved;

// The calls with the screen's DC, released again at once.
template <typename Step>
void WithScreenDc(Step step) {
    HDC dc = GetDC(nullptr);
    step(dc);
    if (dc) ReleaseDC(nullptr, dc);
}

}  // namespace

// One device ramp drives the whole primary display: there is no area to choose.
void SetGammaArea(const ScreenArea&) {}

void SetGammaExponent(double exponent) {
    WithScreenDc([&](HDC dc) { ApplyDeviceGamma(DeviceGammaCalls{}, dc, gSaved, exponent); });
}

double MeasureGammaExponent() {
    double exponent = 1.0;
    WithScreenDc([&](HDC dc) { exponent = MeasureDeviceGamma(DeviceGammaCalls{}, dc); });
    return exponent;
}

void SaveDisplayGamma() {
    WithScreenDc([&](HDC dc) { SaveDeviceGamma(DeviceGammaCalls{}, dc, gSaved); });
}

void RestoreDisplayGamma() {
    WithScreenDc([&](HDC dc) { RestoreDeviceGamma(DeviceGammaCalls{}, dc, gSaved); });
}
