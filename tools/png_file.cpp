// PNG output for captured frames (libpng).
#include <png.h>

#include <cstdio>
#include <memory>

#include "tools/png_file.h"

// Encodes one unpadded RGBA image as a non-interlaced PNG, refusing a buffer of the wrong size
// before the file is created or truncated: 2 x 3 pixels need exactly 24 bytes.
bool WritePngFile(const std::string& path, int width, int height, const std::vector<uint8_t>& rgbaTopFirst) {
    if (width <= 0 || height <= 0 || rgbaTopFirst.size() != size_t(width) * size_t(height) * 4) return false;
    std::unique_ptr<FILE, int (*)(FILE*)> file(std::fopen(path.c_str(), "wb"), &std::fclose);
    if (!file) return false;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    if (!png || !info) {
        png_destroy_write_struct(&png, &info);
        return false;
    }
    // libpng reports an error in the calls below by jumping back here, so this must come before
    // them. The structs are freed by hand; the stream is closed by its unique_ptr on return.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return false;
    }
    png_init_io(png, file.get());
    png_set_IHDR(png, info, png_uint_32(width), png_uint_32(height), 8, PNG_COLOR_TYPE_RGBA, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    for (int y = 0; y < height; ++y) png_write_row(png, rgbaTopFirst.data() + size_t(y) * size_t(width) * 4);
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return true;
}
