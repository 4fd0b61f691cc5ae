/*
 * Compresses an image to JPEG in memory by feeding libjpeg one RGB row at a time, then stores the
 * result through WriteFile. Library errors jump from OnError back into EncodeJpeg, which turns
 * them into a C++ exception.
 */
#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <stdexcept>
#include <string>

#include <jpeglib.h>

#include "content/image.h"

namespace content {

namespace {

// The base must stay the first member, because OnError casts the library's pointer to it back to
// the whole struct.
struct ErrorManager {
    jpeg_error_mgr base;
    std::jmp_buf jump;
    char message[JMSG_LENGTH_MAX];
};

// libjpeg requires that this handler does not return. The message is formatted before the jump,
// while the compressor's state still exists.
void OnError(j_common_ptr cinfo) {
    auto* err = reinterpret_cast<ErrorManager*>(cinfo->err);
    err->base.format_message(cinfo, err->message);
    std::longjmp(err->jump, 1);
}

}  // namespace

std::vector<uint8_t> EncodeJpeg(const Image& image, int quality, bool progressive) {
    if (image.width < 1 || image.height < 1) throw std::invalid_argument("JPEG size");
    // Everything the library might jump over lives outside the setjmp scope, in plain
    // storage, so that the jump leaves no C++ object half-built.
    jpeg_compress_struct cinfo{};
    ErrorManager err{};
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    std::vector<uint8_t> row(size_t(image.width) * 3);

    cinfo.err = jpeg_std_error(&err.base);
    // Must follow jpeg_std_error, which fills in a default error_exit that ends the process.
    err.base.error_exit = OnError;
    if (setjmp(err.jump)) {
        jpeg_destroy_compress(&cinfo);
        std::free(buffer);
        throw std::runtime_error(std::string("JPEG encoder: ") + err.message);
    }
    jpeg_create_compress(&cinfo);
    jpeg_mem_dest(&cinfo, &buffer, &size);
    cinfo.image_width = JDIMENSION(image.width);
    cinfo.image_height = JDIMENSION(image.height);
    cinfo.input_components = 3;
    cinfo.in_color_space = JCS_RGB;
    // Derives its defaults from in_color_space, so the input format is set before this call and
    // the quality, Huffman and progression choices after it.
    jpeg_set_defaults(&cinfo);
    jpeg_set_quality(&cinfo, quality, TRUE);
    cinfo.optimize_coding = TRUE;
    if (progressive) jpeg_simple_progression(&cinfo);
    jpeg_start_compress(&cinfo, TRUE);
    // The library advances next_scanline itself as it accepts each row.
    while (cinfo.next_scanline < cinfo.image_height) {
        const int y = int(cinfo.next_scanline);
        for (int x = 0; x < image.width; ++x) {
            const uint8_t* p = image.At(x, y);
            row[size_t(x) * 3] = p[0], row[size_t(x) * 3 + 1] = p[1], row[size_t(x) * 3 + 2] = p[2];
        }
        JSAMPROW rows[1] = {row.data()};
        jpeg_write_scanlines(&cinfo, rows, 1);
    }
    // Writes out what is still pending; buffer and size are complete only after this call, so the
    // copy comes next.
    jpeg_finish_compress(&cinfo);
    std::vector<uint8_t> out(buffer, buffer + size);
    jpeg_destroy_compress(&cinfo);
    std::free(buffer);
    return out;
}

void WriteJpeg(const std::filesystem::path& path, const Image& image, int quality,
               bool progressive) {
    WriteFile(path, EncodeJpeg(image, quality, progressive));
}

}  // namespace content
