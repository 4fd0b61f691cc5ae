/*
 * Checks that os::BitmapFileFromDib puts a 14-byte file header back in front of a bitmap without
 * one, and gives nothing when the bytes cannot hold what their header claims. Dib() makes the
 * inputs from a few header fields and a run of filler, and the last test starts from a real file.
 * The value that takes working out is the start of the pixels, which depends on the header size,
 * the colour table and any masks between them.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <vector>

#include "os/byte_reader.h"
#include "os/byte_writer.h"
#include "os/os.h"

namespace {

// A bitmap's headers without the file header, and as many bytes after them as `extra`.
std::vector<uint8_t> Dib(uint32_t headerSize, uint16_t bits, uint32_t compression, uint32_t colorsUsed, size_t extra) {
    os::ByteWriter w;
    w.U32(headerSize);
    if (headerSize == 12) {
        // The 12-byte header has 16-bit sizes and no room for a compression or a colour count, so
        // those arguments go unused.
        w.U16(2), w.U16(2), w.U16(1), w.U16(bits);
    } else {
        // With the size written above, these fields make up 40 bytes.
        w.I32(2), w.I32(2), w.U16(1), w.U16(bits), w.U32(compression);
        w.U32(0), w.I32(0), w.I32(0), w.U32(colorsUsed), w.U32(0);
        while (w.bytes.size() < headerSize) w.U8(0);  // the rest of a newer header
    }
    w.bytes.resize(w.bytes.size() + extra, 0x5A);
    return w.bytes;
}

TEST(BitmapFileFromDib, PutsTheFileHeaderBackWithThePixelsAfterTheColourTable) {
    struct Case {
        const char* what;
        std::vector<uint8_t> dib;
        uint32_t pixelStart;
    };
    // The pixels start after 14 bytes of file header, the bitmap's own header and what follows it.
    // At 8 bits a colour count of 0 means the full 256 entries of 4 bytes, 1024 in all, while a
    // count of 3 takes 12. The masks take 4 bytes each, and none are added where the header
    // already holds them.
    const Case cases[] = {
        {"1-bit, old header: two 3-byte entries", Dib(12, 1, 0, 0, 6 + 8), 14 + 12 + 6},
        {"8-bit, full table", Dib(40, 8, 0, 0, 1024 + 8), 14 + 40 + 1024},
        {"8-bit, three colours used", Dib(40, 8, 0, 3, 12 + 8), 14 + 40 + 12},
        {"24-bit, no table", Dib(40, 24, 0, 0, 16), 14 + 40},
        {"24-bit with a table of two", Dib(40, 24, 0, 2, 8 + 16), 14 + 40 + 8},
        {"32-bit bit fields: three masks", Dib(40, 32, 3, 0, 12 + 16), 14 + 40 + 12},
        {"32-bit alpha bit fields: four masks", Dib(40, 32, 6, 0, 16 + 16), 14 + 40 + 16},
        {"newest header: the masks inside", Dib(124, 32, 3, 0, 16), 14 + 124},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::vector<uint8_t> file = os::BitmapFileFromDib(c.dib);
        ASSERT_EQ(file.size(), 14 + c.dib.size());
        os::ByteReader r(file);
        EXPECT_EQ(r.U8(), 'B');
        EXPECT_EQ(r.U8(), 'M');
        EXPECT_EQ(r.U32(), file.size());
        EXPECT_EQ(r.U32(), 0u);
        EXPECT_EQ(r.U32(), c.pixelStart);
        // After the new header the bytes must follow unchanged.
        EXPECT_TRUE(std::equal(c.dib.begin(), c.dib.end(), file.begin() + 14));
    }
}

TEST(BitmapFileFromDib, AHeaderOrTableThatDoesNotFitGivesNothing) {
    std::vector<uint8_t> cut = Dib(40, 24, 0, 0, 0);
    // The header says 40 bytes, but 30 are left.
    cut.resize(30);
    std::vector<uint8_t> huge = Dib(40, 24, 0, 0, 16);
    huge[0] = 0xF0, huge[1] = huge[2] = huge[3] = 0xFF;  // a header size past every end
    const struct {
        const char* what;
        std::vector<uint8_t> dib;
    } cases[] = {
        {"nothing", {}},
        {"a header size no bitmap has", Dib(20, 24, 0, 0, 16)},
        {"a header cut short", cut},
        {"a header larger than the bytes", huge},
        {"the colour table past the end", Dib(40, 8, 0, 0, 1000)},
        {"a colour count far past the end", Dib(40, 8, 0, 0xFFFFFFFF, 16)},
    };
    // A full 8-bit table needs 1024 bytes, so 1000 fall short. The last colour count tests the
    // arithmetic: in 32 bits, 4 * 0xFFFFFFFF + 54 wraps round to 50, which would seem to lie
    // inside the 70-byte file.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_TRUE(os::BitmapFileFromDib(c.dib).empty());
    }
}

// What the resource compiler keeps of a real file comes back as that very file.
TEST(BitmapFileFromDib, GivesBackTheFileTheResourceCompilerCut) {
    std::ifstream in(TV_SOURCE_DIR "/tests/fixtures/palette_3x2.bmp", std::ios::binary);
    const std::vector<uint8_t> file{std::istreambuf_iterator<char>(in), {}};
    // Also stops the test if the file could not be read, before the 14 bytes are taken off below.
    ASSERT_EQ(file.size(), 74u);
    EXPECT_EQ(os::BitmapFileFromDib({file.data() + 14, file.size() - 14}), file);
}

}  // namespace
