/*
 * Checks the BMP decoder against bitmaps assembled in memory from a BmpSpec. DepthCases describes
 * one 3 x 2 picture in many encodings, and the tests expect the same RGB bytes from each of them,
 * then cut those files short at every length. Other tests take a valid spec or file, spoil one
 * thing and expect no image. The last one goes through real files and also checks the message box
 * that reports a failure.
 */
#include <gtest/gtest.h>

#include "os/os.h"
#include "tests/support/image_fixtures.h"
#include "textures/textures.h"

namespace {

using fixtures::Bmp;
using fixtures::BmpSpec;
using fixtures::Bytes;

// Two colours that survive 5-bit channels exactly, in a 3 x 2 picture (odd width, so every
// depth has row padding): bottom row c0 c1 c1, top row c1 c0 c0.
constexpr uint32_t c0 = 0x2163D6;  // R 33, G 99, B 214
// Both colours come back from five bits unchanged: 33 becomes (33 * 31 + 127) / 255 = 4, and 4 *
// 255 / 31 rounds to 33 again; 99 goes through 12 and 214 through 26.
constexpr uint32_t c1 = 0xD60021;  // R 214, G 0, B 33
// Three bytes per pixel in R, G, B order, the bottom row's nine bytes first and no padding between
// the rows, so 18 bytes in all.
const Bytes kExpected = {33, 99, 214, 214, 0, 33, 214, 0, 33, 214, 0, 33, 33, 99, 214, 33, 99, 214};

// Packs each colour into 15 bits, red highest and blue lowest, and stores the low byte first. For
// c0 the channels are 4, 12 and 26, which make 0x119A and so the bytes 9A 11.
Bytes Pixels16(std::initializer_list<uint32_t> colours) {
    Bytes row;
    for (uint32_t c : colours) {
        auto five = [](uint32_t v) { return (v * 31 + 127) / 255; };
        const uint32_t v = five(c >> 16 & 0xFF) << 10 | five(c >> 8 & 0xFF) << 5 | five(c & 0xFF);
        row.insert(row.end(), {uint8_t(v), uint8_t(v >> 8)});
    }
    return row;
}

// Byte order of a pixel in the file, given as channel indices (0 red, 1 green, 2 blue, 3 pad).
Bytes PixelsDirect(std::initializer_list<uint32_t> colours, std::initializer_list<int> order) {
    Bytes row;
    for (uint32_t c : colours) {
        // The pad byte is not zero and matches no channel of the two colours, so a decoder that
        // takes it for a channel gives a wrong picture.
        const uint8_t channel[4] = {uint8_t(c >> 16), uint8_t(c >> 8), uint8_t(c), 0xAA};
        for (int i : order) row.push_back(channel[i]);
    }
    return row;
}

// One encoding of the picture. alsoTopDown is false for the 12-byte headers, whose height field is
// unsigned and cannot hold the negative height that marks a top-down file.
struct BmpCase {
    const char* what;
    BmpSpec spec;
    bool alsoTopDown = true;
};

// Rows are listed bottom first. In the 1-bit case 0x60 starts with the bits 0 1 1, which gives c0
// c1 c1, and 0x80 starts with 1 0 0; in the 4-bit case 0x59 0x90 holds the indices 5, 9, 9.
// ReadBmpFile's test picks the plain 24-bit case by its index 4, so new cases belong after it.
std::vector<BmpCase> DepthCases() {
    const uint32_t junk = 0x123456;
    // Palette entries the picture does not use hold a third colour, so a wrong index shows up as a
    // wrong pixel instead of passing by luck.
    std::vector<uint32_t> palette16(16, junk);
    palette16[5] = c0, palette16[9] = c1;
    std::vector<uint32_t> palette256(256, junk);
    palette256[0] = c0, palette256[1] = c1;
    // Without masks blue comes first in the file. The masks must agree with these orders, as a
    // pixel is a little-endian number: red mask 0xFF is the first byte (rgbx), while red mask
    // 0xFF000000 is the last, with the pad byte in front (xbgr).
    const std::initializer_list<int> bgr = {2, 1, 0}, bgrx = {2, 1, 0, 3}, rgbx = {0, 1, 2, 3}, xbgr = {3, 2, 1, 0};
    return {
        {"1-bit", {.width = 3, .height = 2, .bits = 1, .palette = {c0, c1}, .rows = {{0x60}, {0x80}}}},
        {"4-bit", {.width = 3, .height = 2, .bits = 4, .palette = palette16, .rows = {{0x59, 0x90}, {0x95, 0x50}}}},
        {"8-bit with a short palette",
         {.width = 3, .height = 2, .bits = 8, .colorsUsed = 3, .palette = {junk, c1, c0}, .rows = {{2, 1, 1}, {1, 2, 2}}}},
        {"16-bit", {.width = 3, .height = 2, .bits = 16, .rows = {Pixels16({c0, c1, c1}), Pixels16({c1, c0, c0})}}},
        {"24-bit", {.width = 3, .height = 2, .bits = 24,
                    .rows = {PixelsDirect({c0, c1, c1}, bgr), PixelsDirect({c1, c0, c0}, bgr)}}},
        {"32-bit", {.width = 3, .height = 2, .bits = 32,
                    .rows = {PixelsDirect({c0, c1, c1}, bgrx), PixelsDirect({c1, c0, c0}, bgrx)}}},
        {"32-bit with masks after the header",
         {.width = 3, .height = 2, .bits = 32, .compression = 3, .masks = {0xFF, 0xFF00, 0xFF0000},
          .rows = {PixelsDirect({c0, c1, c1}, rgbx), PixelsDirect({c1, c0, c0}, rgbx)}}},
        {"32-bit with masks in a version 4 header",
         {.infoSize = 108, .width = 3, .height = 2, .bits = 32, .compression = 3,
          .masks = {0xFF000000, 0xFF0000, 0xFF00},
          .rows = {PixelsDirect({c0, c1, c1}, xbgr), PixelsDirect({c1, c0, c0}, xbgr)}}},
        {"24-bit with a version 5 header",
         {.infoSize = 124, .width = 3, .height = 2, .bits = 24,
          .rows = {PixelsDirect({c0, c1, c1}, bgr), PixelsDirect({c1, c0, c0}, bgr)}}},
        {"8-bit with the old 12-byte header",
         {.infoSize = 12, .width = 3, .height = 2, .bits = 8, .palette = palette256,
          .rows = {{0, 1, 1}, {1, 0, 0}}},
         false},
        {"24-bit with the old 12-byte header",
         {.infoSize = 12, .width = 3, .height = 2, .bits = 24,
          .rows = {PixelsDirect({c0, c1, c1}, bgr), PixelsDirect({c1, c0, c0}, bgr)}},
         false},
    };
}

TEST(DecodeBmp, EveryDepthGivesRgbRowsBottomFirstWhicheverWayTheFileStoresThem) {
    for (const BmpCase& c : DepthCases()) {
        for (bool topDown : {false, true}) {
            if (topDown && !c.alsoTopDown) continue;
            BmpSpec spec = c.spec;
            // A negative height says that the file stores its top row first. The expected bytes
            // stay as they are, because the decoder has to hand out the bottom row first in both
            // cases.
            if (topDown) spec.height = -spec.height;
            const Bytes file = Bmp(spec);
            fixtures::GuardedBytes bytes(file);
            auto image = DecodeBmpBytes(bytes.span());
            ASSERT_TRUE(image) << c.what << (topDown ? " top-down" : "");
            EXPECT_EQ(image->components, 3u);
            EXPECT_EQ(image->width, 3u);
            EXPECT_EQ(image->height, 2u);
            EXPECT_EQ(Bytes(image->pixels.get(), image->pixels.get() + 18), kExpected)
                << c.what << (topDown ? " top-down" : "");
        }
    }
}

TEST(DecodeBmp, AnIndexPastThePaletteReadsAsBlack) {
    // The palette has a single colour, so index 0 gives c1 and index 7 points past it and must
    // give 0, 0, 0 without failing the whole image.
    auto image = DecodeBmpBytes(Bmp({.width = 2, .height = 1, .bits = 8, .colorsUsed = 1, .palette = {c1},
                                     .rows = {{0, 7}}}));
    ASSERT_TRUE(image);
    EXPECT_EQ(Bytes(image->pixels.get(), image->pixels.get() + 6), (Bytes{214, 0, 33, 0, 0, 0}));
}

TEST(DecodeBmp, RejectsWhatItDoesNotRead) {
    const BmpSpec good = {.width = 1, .height = 1, .bits = 24, .rows = {{1, 2, 3}}};
    // Each change is applied to a fresh copy of the good 1 x 1 spec, so one case cannot affect the
    // next.
    auto with = [&](auto change) {
        BmpSpec spec = good;
        change(spec);
        return Bmp(spec);
    };
    Bytes wrongMagic = Bmp(good);
    wrongMagic[1] = 'A';
    Bytes pixelsPastEnd = Bmp(good);
    // Byte 10 is the low byte of the header's offset to the pixel data. At 255 or more the offset
    // lies beyond the end of this one-pixel file.
    pixelsPastEnd[10] = 0xFF;
    const std::pair<const char*, Bytes> cases[] = {
        {"not a bitmap", wrongMagic},
        {"pixel offset past the end", pixelsPastEnd},
        {"unknown header size", with([](BmpSpec& s) { s.infoSize = 20; })},
        {"run-length compression", with([](BmpSpec& s) { s.bits = 8, s.compression = 1, s.palette = {0}, s.rows = {{0}}; })},
        {"2 bits per pixel", with([](BmpSpec& s) { s.bits = 2, s.rows = {{0}}; })},
        {"masks on a 24-bit image", with([](BmpSpec& s) { s.compression = 3, s.masks = {1, 2, 4}; })},
        {"zero width", with([](BmpSpec& s) { s.width = 0; })},
        {"negative width", with([](BmpSpec& s) { s.width = -1; })},
        {"zero height", with([](BmpSpec& s) { s.height = 0, s.rows = {}; })},
        {"a row missing", with([](BmpSpec& s) { s.height = 2; })},
    };
    for (const auto& [what, file] : cases) {
        fixtures::GuardedBytes bytes(file);
        EXPECT_FALSE(DecodeBmpBytes(bytes.span())) << what;
    }
}

TEST(DecodeBmp, EveryTruncationFailsWithoutReadingPastTheEnd) {
    for (const BmpCase& c : DepthCases()) {
        const Bytes file = Bmp(c.spec);
        // Runs from an empty file to one that lacks just its last byte; the full size is left out
        // because that file decodes.
        for (size_t size = 0; size < file.size(); ++size) {
            fixtures::GuardedBytes cut(std::span<const uint8_t>(file).first(size));
            EXPECT_FALSE(DecodeBmpBytes(cut.span())) << c.what << " cut at " << size;
        }
    }
}

TEST(ReadBmpFile, ReadsAFileAndReportsOneItCannotRead) {
    std::vector<os::MessageBoxCall> boxes;
    os::SetMessageBoxRecorder([&](const os::MessageBoxCall& call) { boxes.push_back(call); });
    fixtures::TempDir dir;
    const auto path = dir.path / "picture.bmp";
    fixtures::WriteFile(path, Bmp(DepthCases()[4].spec));
    auto image = ReadBmpFile(path.string());
    ASSERT_TRUE(image);
    EXPECT_EQ(Bytes(image->pixels.get(), image->pixels.get() + 18), kExpected);
    EXPECT_TRUE(boxes.empty());

    // The magic is right but the file ends inside its header, so this failure comes from the
    // decoder and not from opening the file.
    fixtures::WriteFile(dir.path / "broken.bmp", {'B', 'M', 0});
    for (const auto& bad : {dir.path / "absent.bmp", dir.path, dir.path / "broken.bmp"}) {
        // Cleared for each path, so the size check below means exactly one box per failed read.
        boxes.clear();
        EXPECT_FALSE(ReadBmpFile(bad.string())) << bad;
        ASSERT_EQ(boxes.size(), 1u) << bad;
        EXPECT_EQ(boxes[0].text, "Unable to read bitmap " + bad.string());
        EXPECT_EQ(boxes[0].caption, "Error");
    }
    os::SetMessageBoxRecorder({});
}

}  // namespace
