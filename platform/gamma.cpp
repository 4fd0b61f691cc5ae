#include "platform/platform.h"

// Filled in with the XRandR ramps; until then the display is left as it is.
void SetGammaExponent(double) {}
double MeasureGammaExponent() { return 1.0; }
