// JPEG files through libjpeg. The library reports errors by calling error_exit, whose
// standard form ends the process with no word to the user; ours logs the library's message
// and jumps back here so the caller sees a plain failure.
#include <csetjmp>
#include <cstddef>
#include <cstdio>
#include <new>
#include <span>

#include <jpeglib.h>  // needs size_t and FILE first

#include "os/os.h"
#include "textures/jpeg_library.h"

namespace {

struct JpegErrors {
    jpeg_error_mgr manager;  // first, so the library's pointer to it leads back here
    std::jmp_buf escape;
};

// Everything the decoder changes after setjmp lives here, outside the jumping frame.
struct JpegJob {
    jpeg_decompress_struct info{};
    JpegErrors errors{};
    uint8_t* pixels = nullptr;
    uint32_t width = 0, height = 0;
};

void LogLibraryMessage(j_common_ptr info) {
    char text[JMSG_LENGTH_MAX];
    (*info->err->format_message)(info, text);
    os::LogLine(std::string("JPEG: ") + text);
}

[[noreturn]] void EscapeOnError(j_common_ptr info) {
    LogLibraryMessage(info);
    std::longjmp(reinterpret_cast<JpegErrors*>(info->err)->escape, 1);
}

// Only trivially destructible locals here: the library may jump back into this frame.
// Reads from the open file, or from the bytes when there is no file.
bool RunDecoder(JpegJob& job, std::FILE* file, std::span<const uint8_t> source) {
    jpeg_decompress_struct& info = job.info;
    info.err = jpeg_std_error(&job.errors.manager);
    job.errors.manager.error_exit = EscapeOnError;
    job.errors.manager.output_message = LogLibraryMessage;  // warnings such as a short file
    if (setjmp(job.errors.escape)) {
        jpeg_destroy_decompress(&info);
        delete[] job.pixels;
        job.pixels = nullptr;
        return false;
    }
    jpeg_create_decompress(&info);
    info.mem->max_memory_to_use = long(kMaxJpegPixelBytes);  // bounds the library's own buffers too
    if (file) {
        jpeg_stdio_src(&info, file);
    } else {
        jpeg_mem_src(&info, source.data(), static_cast<unsigned long>(source.size()));
    }
    jpeg_read_header(&info, TRUE);
    info.out_color_space = JCS_RGB;
    jpeg_start_decompress(&info);

    const size_t rowBytes = size_t(info.output_width) * 3;  // at most 65500 x 65500 x 3
    const size_t bytes = rowBytes * info.output_height;
    if (info.output_components == 3 && bytes > 0 && bytes <= kMaxJpegPixelBytes) {
        job.pixels = new (std::nothrow) uint8_t[bytes];
    }
    bool ok = job.pixels != nullptr;
    while (ok && info.output_scanline < info.output_height) {
        JSAMPROW row = job.pixels + size_t(info.output_scanline) * rowBytes;
        ok = jpeg_read_scanlines(&info, &row, 1) == 1;
    }
    if (ok) {
        jpeg_finish_decompress(&info);
        job.width = info.output_width;
        job.height = info.output_height;
    }
    jpeg_destroy_decompress(&info);
    if (!ok) {
        delete[] job.pixels;
        job.pixels = nullptr;
    }
    return ok;
}

}  // namespace

bool DecodeJpegPixels(std::FILE* file, std::span<const uint8_t> bytes, JpegPixels& out) {
    JpegJob job;
    if (!RunDecoder(job, file, bytes)) return false;
    out.pixels.reset(job.pixels);
    out.width = job.width;
    out.height = job.height;
    return true;
}
