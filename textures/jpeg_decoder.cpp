// JPEG images as the texture loaders ask for them: the decoding library of the system's build
// behind one failure message.
#include <cstdio>

#include "os/os.h"
#include "textures/jpeg_library.h"

namespace {

constexpr std::string_view kJpegFailure = "Unable to load JPG File!";

std::optional<DecodedImage> Decode(std::FILE* file, std::span<const uint8_t> bytes) {
    JpegPixels decoded;
    if (!DecodeJpegPixels(file, bytes, decoded)) {
        os::ShowMessageBox(kJpegFailure, "Error");
        return std::nullopt;
    }
    DecodedImage image;
    image.components = 3;
    image.width = decoded.width;
    image.height = decoded.height;
    image.pixels = std::move(decoded.pixels);
    return image;
}

}  // namespace

std::optional<DecodedImage> DecodeJpegFile(const std::string& path) {
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (!file) {
        os::ShowMessageBox(kJpegFailure, "Error");
        return std::nullopt;
    }
    std::optional<DecodedImage> image = Decode(file, {});
    std::fclose(file);
    return image;
}

std::optional<DecodedImage> DecodeJpegBytes(std::span<const uint8_t> bytes) {
    // The library reads nothing of an empty source and asks for more; fail before it.
    if (bytes.empty()) {
        os::ShowMessageBox(kJpegFailure, "Error");
        return std::nullopt;
    }
    return Decode(nullptr, bytes);
}
