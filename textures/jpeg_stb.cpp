// JPEG files through stb_image, where libjpeg is not at hand (the Windows build). The size
// is checked from the header before anything is decoded.
#include "textures/jpeg_library.h"

#include <cstring>
#include <string>

#include "os/os.h"

#define STBI_ONLY_JPEG
#define STBI_NO_STDIO_WRITE
#define STBI_FAILURE_USERMSG
#define STB_IMAGE_STATIC
#define STB_IMAGE_IMPLEMENTATION
#if defined(__GNUC__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-function"
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#pragma GCC diagnostic ignored "-Wsign-compare"
#endif
#include <stb/stb_image.h>
#if defined(__GNUC__)
#pragma GCC diagnostic pop
#endif

namespace {

// Widening to size_t first keeps the product from overflowing int. 18918 x 18918 x 3 is 1073672172
// bytes and passes; 18919 x 18919 x 3 is 1073785683 and fails.
bool Fits(int width, int height) {
    return width > 0 && height > 0 && size_t(width) * size_t(height) * 3 <= kMaxJpegPixelBytes;
}

// The pixels are copied because JpegPixels releases its array with delete[], while stb's buffer
// must go back through stbi_image_free.
bool Keep(stbi_uc* decoded, int width, int height, JpegPixels& out) {
    if (!decoded) {
        os::LogLine(std::string("JPEG: ") + stbi_failure_reason());
        return false;
    }
    const size_t bytes = size_t(width) * size_t(height) * 3;
    // When this allocation fails, the copy is skipped, stb's buffer is still freed and the result
    // is false.
    out.pixels.reset(new (std::nothrow) uint8_t[bytes]);
    if (out.pixels) std::memcpy(out.pixels.get(), decoded, bytes);
    stbi_image_free(decoded);
    out.width = uint32_t(width);
    out.height = uint32_t(height);
    return out.pixels != nullptr;
}

}  // namespace

bool DecodeJpegPixels(std::FILE* file, std::span<const uint8_t> bytes, JpegPixels& out) {
    int width = 0, height = 0, components = 0;
    if (file) {
        const long start = std::ftell(file);
        if (!stbi_info_from_file(file, &width, &height, &components) || !Fits(width, height)) return false;
        std::fseek(file, start, SEEK_SET);
        // Asking for 3 channels yields RGB for grey files too. width and height already hold the
        // header's values, so argument evaluation order does not matter.
        return Keep(stbi_load_from_file(file, &width, &height, &components, 3), width, height, out);
    }
    // stb takes the length as an int; a longer span would not fit the cast below.
    if (bytes.size() > size_t(INT32_MAX)) return false;
    const int length = int(bytes.size());
    if (!stbi_info_from_memory(bytes.data(), length, &width, &height, &components) || !Fits(width, height)) {
        return false;
    }
    return Keep(stbi_load_from_memory(bytes.data(), length, &width, &height, &components, 3), width, height, out);
}
