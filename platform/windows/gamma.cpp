// The device gamma ramp of the Windows build is still to come: the display keeps its own
// curve, as on a display that refuses a ramp.
#include "platform/platform.h"

void SetGammaArea(const ScreenArea&) {}
void SetGammaExponent(double) {}
double MeasureGammaExponent() { return 1.0; }
void SaveDisplayGamma() {}
void RestoreDisplayGamma() {}
