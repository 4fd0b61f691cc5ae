// The "CUSTOMDATA" resources the texture tests look up, registered on first use.
#pragma once

#include "tests/support/image_fixtures.h"

namespace fixtures {

constexpr int32_t kLogoResource = 154;      // 32-bit TGA, 256 x 128
constexpr int32_t kCornerResource = 155;    // 24-bit TGA, 2 x 2
constexpr int32_t kLoadingResource = 159;   // progressive JPEG, 64 x 32
constexpr int32_t kAbsentResource = 152;

const Bytes& LogoTga();
const Bytes& CornerTga();
const Bytes& LoadingJpeg();
void UseTestResources();

}  // namespace fixtures
