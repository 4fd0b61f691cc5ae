#include <algorithm>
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

std::vector<size_t> OutputsCovering(const std::vector<ScreenArea>& outputs, const ScreenArea& area) {
    std::vector<size_t> covered;
    const bool everything = area.width <= 0 || area.height <= 0;
    for (size_t i = 0; i < outputs.size(); ++i) {
        const ScreenArea& o = outputs[i];
        if (o.width <= 0 || o.height <= 0) continue;  // a CRTC that drives nothing
        const bool overlaps = int64_t(o.x) < int64_t(area.x) + area.width && int64_t(area.x) < int64_t(o.x) + o.width &&
                              int64_t(o.y) < int64_t(area.y) + area.height && int64_t(area.y) < int64_t(o.y) + o.height;
        if (everything || overlaps) covered.push_back(i);
    }
    return covered;
}

double GammaExponentFor(float setting) {
    // 3 leaves the display as it is and each step down darkens by one exponent. The top
    // step once meant exponent 0, a white screen; above 3 the curve now brightens towards
    // the square root instead.
    if (std::isnan(setting)) return 1.0;
    const double s = std::clamp(double(setting), 0.0, 4.0);
    return s <= 3 ? 4.0 - s : 1.0 - (s - 3.0) * 0.5;
}
