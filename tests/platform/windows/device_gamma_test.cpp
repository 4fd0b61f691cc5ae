// The gamma ramp's decisions against a fake driver: wine on a virtual display refuses both
// ramp calls, so what the saver writes cannot be read back there.
#include <gtest/gtest.h>

#include <vector>

#include "platform/windows/device_gamma.h"

namespace {

struct FakeDriver {
    bool readable = true;
    GammaRamp current;
    std::vector<GammaRamp> written;
};
FakeDriver gDriver;
HDC const kDc = reinterpret_cast<HDC>(uintptr_t(0x1234));

BOOL WINAPI FakeRead(HDC dc, LPVOID out) {
    if (dc != kDc || !gDriver.readable) return FALSE;
    *static_cast<GammaRamp*>(out) = gDriver.current;
    return TRUE;
}

BOOL WINAPI FakeWrite(HDC dc, LPVOID in) {
    if (dc != kDc) return FALSE;
    gDriver.written.push_back(*static_cast<const GammaRamp*>(in));
    gDriver.current = gDriver.written.back();
    return TRUE;
}

constexpr DeviceGammaCalls kFake{FakeRead, FakeWrite};

// A calibrated ramp that is no power curve: it must come back entry for entry.
GammaRamp Calibrated() {
    GammaRamp ramp;
    for (int i = 0; i < 256; ++i) {
        ramp.red[i] = uint16_t(i * 250);
        ramp.green[i] = uint16_t(i * 257);
        ramp.blue[i] = uint16_t(i * 200 + 17);
    }
    return ramp;
}

bool Same(const GammaRamp& a, const GammaRamp& b) {
    for (int i = 0; i < 256; ++i) {
        if (a.red[i] != b.red[i] || a.green[i] != b.green[i] || a.blue[i] != b.blue[i]) return false;
    }
    return true;
}

}  // namespace

TEST(DeviceGamma, AppliesTheCurveAndPutsTheSavedRampBack) {
    gDriver = FakeDriver{};
    gDriver.current = Calibrated();
    SavedDeviceGamma saved;
    SaveDeviceGamma(kFake, kDc, saved);
    ASSERT_TRUE(saved.saved);

    ApplyDeviceGamma(kFake, kDc, saved, 4.0);  // the darkest setting
    ASSERT_EQ(gDriver.written.size(), 1u);
    EXPECT_TRUE(Same(gDriver.written[0], BuildGammaRamp(4.0)));
    EXPECT_EQ(gDriver.written[0].green[128], 4096);

    SaveDeviceGamma(kFake, kDc, saved);  // a second save must not take our own curve
    RestoreDeviceGamma(kFake, kDc, saved);
    ASSERT_EQ(gDriver.written.size(), 2u);
    EXPECT_TRUE(Same(gDriver.written[1], Calibrated()));
    EXPECT_FALSE(saved.saved);
    RestoreDeviceGamma(kFake, kDc, saved);
    EXPECT_EQ(gDriver.written.size(), 2u) << "restored once only";
}

// A driver that cannot read its ramp (or no screen DC) gets nothing written at all, and the
// measured exponent is the neutral one the zeroed buffer gives.
TEST(DeviceGamma, ARefusingDriverIsLeftAlone) {
    for (HDC dc : {kDc, HDC(nullptr)}) {
        gDriver = FakeDriver{};
        gDriver.readable = false;
        SavedDeviceGamma saved;
        SaveDeviceGamma(kFake, dc, saved);
        EXPECT_FALSE(saved.saved);
        ApplyDeviceGamma(kFake, dc, saved, 2.0);
        RestoreDeviceGamma(kFake, dc, saved);
        EXPECT_TRUE(gDriver.written.empty());
        EXPECT_DOUBLE_EQ(MeasureDeviceGamma(kFake, dc), 1.0);
    }
}

TEST(DeviceGamma, MeasuresTheCurrentRamp) {
    gDriver = FakeDriver{};
    gDriver.current = BuildGammaRamp(2.0);
    EXPECT_NEAR(MeasureDeviceGamma(kFake, kDc), 2.0, 0.01);
}
