/*
 * Encodes small in-memory images as TGA, BMP and JPEG and reads the bytes back with separate
 * readers to compare them with the source. The lossless formats get a pattern from Pattern and
 * must return each stored channel exactly; file sizes, header fields and the optional TGA footer
 * are checked as well. JPEG is lossy, so it gets two flat colour areas and a tolerance, and goes
 * through libjpeg by way of DecodeJpeg. Unsupported TGA input must throw.
 */
#include <csetjmp>
#include <cstdio>

#include <gtest/gtest.h>
#include <jpeglib.h>

#include "content/image.h"
#include "tests/content/image_probe.h"

namespace {

// Every pixel different, so a swapped channel, row or column shows.
content::Image Pattern(int w, int h) {
    content::Image image(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            uint8_t* p = image.At(x, y);
            // Each channel changes by its own step along x and y. Pixel (2, 1) is red 90, green
            // 70, blue 183 and alpha 121, so a mix-up of channels or axes changes a value. The
            // sizes used stay small enough to keep neighbours distinct.
            p[0] = uint8_t(10 + x * 40), p[1] = uint8_t(20 + y * 50), p[2] = uint8_t(200 - x * 7 - y * 3), p[3] = uint8_t(x * 60 + y);
        }
    return image;
}

TEST(TgaWriter, RoundTripsPixelsAndHeaderForBothDepths) {
    struct Case {
        int w, h, bits;
        bool footer;
    };
    // The two orientations, 3 x 2 and 2 x 3, expose swapped dimensions, and the footer is tried at
    // both depths.
    for (const Case& c : {Case{3, 2, 24, false}, Case{2, 3, 32, false}, Case{1, 1, 32, true}, Case{5, 4, 24, true}}) {
        SCOPED_TRACE(testing::Message() << c.w << "x" << c.h << " " << c.bits << (c.footer ? " footer" : ""));
        const content::Image image = Pattern(c.w, c.h);
        const std::vector<uint8_t> bytes = content::EncodeTga(image, c.bits, c.footer);
        const size_t pixels = size_t(c.w) * size_t(c.h) * size_t(c.bits / 8);
        // TGA rows have no padding: 3 x 2 at 24 bits is 18 + 18 = 36 bytes, and 5 x 4 at 24 bits
        // with the footer is 18 + 60 + 26 = 104.
        ASSERT_EQ(bytes.size(), 18 + pixels + (c.footer ? 26 : 0));
        auto pic = probe::ReadTga(bytes);
        ASSERT_TRUE(pic);
        EXPECT_EQ(pic->width, c.w);
        EXPECT_EQ(pic->height, c.h);
        EXPECT_EQ(pic->bitsPerPixel, c.bits);
        // Rows bottom first (bit 5 clear); the low bits count the alpha bits.
        EXPECT_EQ(pic->descriptor, c.bits == 32 ? 8 : 0);
        for (int y = 0; y < c.h; ++y)
            for (int x = 0; x < c.w; ++x)
                for (int k = 0; k < 4; ++k) {
                    // A 24-bit file drops the pattern's alpha, and the reader fills in 255 for it.
                    const int want = (k == 3 && c.bits == 24) ? 255 : image.At(x, y)[k];
                    ASSERT_EQ(pic->At(x, y)[k], want) << x << "," << y << " channel " << k;
                }
        if (c.footer) {
            // The footer is two 4-byte offsets, a 16-character signature, a full stop and a zero
            // byte. This takes the 17 characters before that final zero.
            const std::string tail(bytes.end() - 18, bytes.end() - 1);
            EXPECT_EQ(tail, "TRUEVISION-XFILE.");
            EXPECT_EQ(bytes.back(), 0);
            EXPECT_EQ(probe::Le(bytes, bytes.size() - 26, 4), 0u);  // no extension area
        }
    }
}

TEST(TgaWriter, RejectsWhatTheFormatCannotHold) {
    EXPECT_THROW(content::EncodeTga(content::Image(2, 2), 16), std::invalid_argument);
    EXPECT_THROW(content::EncodeTga(content::Image(), 32), std::invalid_argument);
    // Width is a 16-bit header field, so 65535 is the largest value it can hold.
    EXPECT_THROW(content::EncodeTga(content::Image(70000, 1), 24), std::invalid_argument);
}

TEST(BmpWriter, PadsRowsAndStoresThemBottomFirst) {
    // The widths cover every amount of padding: rows of 3, 6, 9, 12 and 15 bytes are padded to 4,
    // 8, 12, 12 and 16.
    for (int w : {1, 2, 3, 4, 5}) {
        SCOPED_TRACE(w);
        const content::Image image = Pattern(w, 3);
        const std::vector<uint8_t> bytes = content::EncodeBmp(image);
        const size_t stride = (size_t(w) * 3 + 3) / 4 * 4;
        ASSERT_EQ(bytes.size(), 54 + stride * 3);
        // The header repeats two sizes: the whole file at offset 2 and the padded pixel data at
        // offset 34.
        EXPECT_EQ(probe::Le(bytes, 2, 4), bytes.size());
        EXPECT_EQ(probe::Le(bytes, 34, 4), stride * 3);
        auto pic = probe::ReadBmp(bytes);
        ASSERT_TRUE(pic);
        for (int y = 0; y < 3; ++y)
            for (int x = 0; x < w; ++x)
                for (int k = 0; k < 3; ++k) ASSERT_EQ(pic->At(x, y)[k], image.At(x, y)[k]);
    }
}

struct Decoded {
    int width = 0, height = 0, components = 0;
    bool progressive = false;
    std::vector<uint8_t> rgb;
};

// base must stay the first member: the error callback receives a pointer to it and casts that back
// to JpegError to reach jump.
struct JpegError {
    jpeg_error_mgr base;
    std::jmp_buf jump;
};

// Gives false on a libjpeg error, in which case out may be partly filled. bytes must live until
// the end, because libjpeg reads from the vector's own memory.
bool DecodeJpeg(const std::vector<uint8_t>& bytes, Decoded* out) {
    jpeg_decompress_struct cinfo{};
    JpegError err{};
    cinfo.err = jpeg_std_error(&err.base);
    // libjpeg's default handler ends the process. Its replacement must not return either, so it
    // jumps back into DecodeJpeg.
    err.base.error_exit = [](j_common_ptr c) { std::longjmp(reinterpret_cast<JpegError*>(c->err)->jump, 1); };
    // Gives 0 when called directly and 1 when the callback jumps here. It has to come before the
    // first libjpeg call that can fail, or the jump would have no target.
    if (setjmp(err.jump)) {
        jpeg_destroy_decompress(&cinfo);
        return false;
    }
    jpeg_create_decompress(&cinfo);
    jpeg_mem_src(&cinfo, bytes.data(), (unsigned long)bytes.size());
    jpeg_read_header(&cinfo, TRUE);
    out->progressive = cinfo.progressive_mode;
    jpeg_start_decompress(&cinfo);
    // The output size and component count are valid once jpeg_start_decompress has run; the
    // progressive flag is known from the header already.
    out->width = int(cinfo.output_width), out->height = int(cinfo.output_height), out->components = cinfo.output_components;
    out->rgb.resize(size_t(out->width) * size_t(out->height) * size_t(out->components));
    // Each read advances output_scanline, so the row pointer is worked out again from it and the
    // loop ends after the last row.
    while (cinfo.output_scanline < cinfo.output_height) {
        JSAMPROW row = &out->rgb[size_t(cinfo.output_scanline) * size_t(out->width) * size_t(out->components)];
        jpeg_read_scanlines(&cinfo, &row, 1);
    }
    jpeg_finish_decompress(&cinfo);
    jpeg_destroy_decompress(&cinfo);
    return true;
}

TEST(JpegWriter, DecodesToTheImageInEitherMode) {
    // Two flat halves: lossy coding keeps their colours close away from the edge.
    content::Image image(48, 32);
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 48; ++x) {
            uint8_t* p = image.At(x, y);
            const bool top = y < 16;
            p[0] = top ? 200 : 30, p[1] = top ? 40 : 120, p[2] = top ? 30 : 220, p[3] = 255;
        }
    for (bool progressive : {false, true}) {
        SCOPED_TRACE(progressive);
        Decoded d;
        ASSERT_TRUE(DecodeJpeg(content::EncodeJpeg(image, 90, progressive), &d));
        EXPECT_EQ(d.progressive, progressive);
        EXPECT_EQ(d.width, 48);
        EXPECT_EQ(d.height, 32);
        ASSERT_EQ(d.components, 3);
        // One row from each half, 12 and 11 rows away from the colour change at row 16, where
        // ringing from the edge does not reach.
        for (int y : {4, 27})
            for (int k = 0; k < 3; ++k) EXPECT_NEAR(d.rgb[(size_t(y) * 48 + 20) * 3 + size_t(k)], image.At(20, y)[k], 8);
    }
}

}  // namespace
