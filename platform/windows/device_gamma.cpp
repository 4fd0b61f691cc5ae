#include "platform/windows/device_gamma.h"

// GammaRamp's three tables of 256 entries are the layout the calls take.
static_assert(sizeof(GammaRamp) == 3 * 256 * sizeof(WORD));

void SaveDeviceGamma(const DeviceGammaCalls& calls, HDC dc, SavedDeviceGamma& saved) {
    if (saved.saved) return;  // the display's own ramp, not one of ours
    GammaRamp ramp;
    if (!dc || !calls.read(dc, &ramp)) return;
    saved.ramp = ramp;
    saved.saved = true;
}

void ApplyDeviceGamma(const DeviceGammaCalls& calls, HDC dc, const SavedDeviceGamma& saved, double exponent) {
    if (!saved.saved || !dc) return;
    GammaRamp ramp = BuildGammaRamp(exponent);
    calls.write(dc, &ramp);
}

void RestoreDeviceGamma(const DeviceGammaCalls& calls, HDC dc, SavedDeviceGamma& saved) {
    if (!saved.saved) return;
    if (dc) calls.write(dc, &saved.ramp);
    saved = SavedDeviceGamma{};
}

double MeasureDeviceGamma(const DeviceGammaCalls& calls, HDC dc) {
    GammaRamp ramp;
    if (dc && !calls.read(dc, &ramp)) ramp = GammaRamp{};
    return MeasureRampExponent(ramp);
}
