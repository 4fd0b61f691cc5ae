// The JPEG library of the build (libjpeg on Linux, stb_image on Windows) behind one call.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <span>

#include "textures/textures.h"

// A few hundred bytes can claim 65500 x 65500 pixels; no texture needs more than this.
inline constexpr size_t kMaxJpegPixelBytes = size_t(1) << 30;

struct JpegPixels {
    std::unique_ptr<uint8_t[]> pixels;  // RGB rows, top row first
    uint32_t width = 0, height = 0;
};
// Decodes the open file, or the bytes when there is no file; false when they hold no image
// the size limit allows. The library's messages go to the log.
bool DecodeJpegPixels(std::FILE* file, std::span<const uint8_t> bytes, JpegPixels& out);
