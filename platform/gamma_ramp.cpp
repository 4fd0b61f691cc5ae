/*
 * Converts between a gamma exponent and a 256-entry ramp: one way fills three equal channels with
 * a power curve, the other averages logarithm ratios to estimate the exponent.
 */
#include <cmath>

#include "platform/platform.h"

GammaRamp BuildGammaRamp(double exponent) {
    GammaRamp ramp;
    for (int i = 0; i < 256; ++i) {
        double v = std::pow(i / 256.0, exponent) * 65536.0;
        if (v < 0) v = 0;
        // Exponent 0 makes every entry 65536, one more than uint16_t can hold.
        if (v > 65535) v = 65535;
        ramp.red[i] = ramp.green[i] = ramp.blue[i] = uint16_t(v);
    }
    return ramp;
}

namespace {

double ChannelExponent(const uint16_t* table) {
    double sum = 0;
    int count = 0;
    for (int i = 0; i < 256; ++i) {
        // The logarithm of zero is infinite; a channel with nothing but zeros reports 1.0.
        if (table[i] == 0) continue;
        // At i = 0 the denominator is -infinity and the quotient 0, which still counts.
        sum += i == 0 ? 0.0 : std::log(table[i] / 65536.0) / std::log(i / 256.0);
        ++count;
    }
    return count ? sum / count : 1.0;
}

}  // namespace

double MeasureRampExponent(const GammaRamp& ramp) {
    return (ChannelExponent(ramp.red) + ChannelExponent(ramp.green) + ChannelExponent(ramp.blue)) / 3;
}
