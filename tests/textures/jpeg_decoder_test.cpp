/*
 * Checks JPEG decoding from files and from memory, with pictures encoded by the test itself. Good
 * pictures must come back as three-channel RGB with the top row first, unlike the bottom-first
 * rows of the BMP reader. Broken input must give no image and one message box, which the fixture
 * records in boxes. Loops that expect failures empty that list before each case, so a count of one
 * belongs to that case alone.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

#include "os/os.h"
#include "tests/support/image_fixtures.h"
#include "textures/textures.h"

namespace {

using fixtures::Bytes;

// The recorder captures this, so TearDown has to remove it before the fixture is destroyed.
// GoogleTest runs TearDown even after a failed ASSERT, so an early return from a test does not
// leave it behind.
class DecodeJpegFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        os::SetMessageBoxRecorder([this](const os::MessageBoxCall& call) { boxes.push_back(call); });
    }
    void TearDown() override { os::SetMessageBoxRecorder({}); }

    std::string Write(const std::string& name, const Bytes& bytes) {
        const auto path = dir.path / name;
        fixtures::WriteFile(path, bytes);
        return path.string();
    }

    fixtures::TempDir dir;
    std::vector<os::MessageBoxCall> boxes;
};

// Top half red, bottom half blue: the top row must come out first.
Bytes RedOverBlue(int width, int height, int components) {
    // Pixels are packed row by row without padding. One component gives grey 200 over 50;
    // otherwise red and blue swap between 220 and 20 while green stays at 30, so swapped channels
    // or flipped rows both show.
    Bytes pixels;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const bool top = y < height / 2;
            if (components == 1) {
                pixels.push_back(top ? 200 : 50);
            } else {
                pixels.insert(pixels.end(), {uint8_t(top ? 220 : 20), 30, uint8_t(top ? 20 : 220)});
            }
        }
    }
    return pixels;
}

// JPEG is lossy, so each channel may be off by up to 12. The index has already moved on when the
// message is built, hence i - 1.
void ExpectNear(const uint8_t* pixel, std::initializer_list<int> expected, const char* what) {
    int i = 0;
    for (int e : expected) EXPECT_NEAR(pixel[i++], e, 12) << what << " channel " << i - 1;
}

TEST_F(DecodeJpegFileTest, RoundTripsBaselineProgressiveAndGreyAsRgbTopRowFirst) {
    struct Case {
        const char* what;
        int components;
        bool progressive;
    };
    for (const Case& c : {Case{"baseline", 3, false}, Case{"progressive", 3, true}, Case{"grey", 1, false}}) {
        const int width = 24, height = 16;
        const Bytes jpeg = fixtures::EncodeJpeg(width, height, c.components, RedOverBlue(width, height, c.components),
                                                c.progressive);
        auto image = DecodeJpegFile(Write("image.jpg", jpeg));
        ASSERT_TRUE(image) << c.what;
        EXPECT_EQ(image->components, 3u);
        EXPECT_EQ(image->width, uint32_t(width));
        EXPECT_EQ(image->height, uint32_t(height));
        const uint8_t* first = image->pixels.get();
        // Start of the bottom row: 24 * 15 * 3 = 1080 bytes in. Both sampled pixels lie far from
        // the colour edge in the middle, where compression would blur the values.
        const uint8_t* last = first + size_t(width) * (height - 1) * 3;
        if (c.components == 1) {
            // A grey file is widened to RGB, so its one value must appear in all three channels.
            ExpectNear(first, {200, 200, 200}, c.what);
            ExpectNear(last, {50, 50, 50}, c.what);
        } else {
            ExpectNear(first, {220, 30, 20}, c.what);
            ExpectNear(last, {20, 30, 220}, c.what);
        }
    }
    EXPECT_TRUE(boxes.empty());
}

// The same file with other dimensions in its frame header.
Bytes Claiming(Bytes jpeg, uint16_t width, uint16_t height) {
    // Looks for the baseline frame marker FF C0. After it come two length bytes and one precision
    // byte, then height and width, high byte first, so 65500 is written as FF DC. A progressive
    // file has another marker and would end in the failure below; the bound i + 8 keeps the last
    // byte written inside the data.
    for (size_t i = 0; i + 8 < jpeg.size(); ++i) {
        if (jpeg[i] == 0xFF && jpeg[i + 1] == 0xC0) {
            jpeg[i + 5] = uint8_t(height >> 8), jpeg[i + 6] = uint8_t(height);
            jpeg[i + 7] = uint8_t(width >> 8), jpeg[i + 8] = uint8_t(width);
            return jpeg;
        }
    }
    ADD_FAILURE() << "no baseline frame header";
    return jpeg;
}

// The library's own error handler would end the process; every failure must come back here
// with the decoder's message instead.
TEST_F(DecodeJpegFileTest, FailsWithItsMessageOnMissingOrBrokenFiles) {
    const Bytes good = fixtures::EncodeJpeg(8, 8, 3, RedOverBlue(8, 8, 3), false);
    const std::pair<const char*, std::string> cases[] = {
        {"missing file", (dir.path / "absent.jpg").string()},
        {"a directory", dir.path.string()},
        {"empty file", Write("empty.jpg", {})},
        {"not a JPEG", Write("text.jpg", {'h', 'e', 'l', 'l', 'o'})},
        {"cut inside the header", Write("cut.jpg", Bytes(good.begin(), good.begin() + 40))},
        {"a tiny file claiming 65500 x 65500 pixels", Write("huge.jpg", Claiming(good, 65500, 65500))},
    };
    for (const auto& [what, path] : cases) {
        boxes.clear();
        EXPECT_FALSE(DecodeJpegFile(path)) << what;
        ASSERT_EQ(boxes.size(), 1u) << what;
        EXPECT_EQ(boxes[0].text, "Unable to load JPG File!");
        EXPECT_EQ(boxes[0].caption, "Error");
    }
}

TEST_F(DecodeJpegFileTest, BytesInMemoryDecodeAsTheirFileDoes) {
    const Bytes good = fixtures::EncodeJpeg(8, 8, 3, RedOverBlue(8, 8, 3), true);
    auto fromFile = DecodeJpegFile(Write("good.jpg", good));
    auto fromBytes = DecodeJpegBytes(good);
    // Both images are checked before either is read. The same decoder on the same bytes must agree
    // exactly, so the comparison below needs no tolerance.
    ASSERT_TRUE(fromFile && fromBytes);
    EXPECT_EQ(fromBytes->width, 8u);
    EXPECT_EQ(fromBytes->height, 8u);
    EXPECT_TRUE(std::equal(fromBytes->pixels.get(), fromBytes->pixels.get() + 8 * 8 * 3, fromFile->pixels.get()));

    const std::pair<const char*, Bytes> broken[] = {
        {"no bytes", {}},
        {"not a JPEG", {'h', 'e', 'l', 'l', 'o'}},
        {"cut inside the header", Bytes(good.begin(), good.begin() + 40)},
    };
    for (const auto& [what, bytes] : broken) {
        boxes.clear();
        EXPECT_FALSE(DecodeJpegBytes(bytes)) << what;
        ASSERT_EQ(boxes.size(), 1u) << what;
        EXPECT_EQ(boxes[0].text, "Unable to load JPG File!");
    }
}

// A file cut inside its picture data still decodes to a whole picture: the library pads the
// missing part and only warns.
TEST_F(DecodeJpegFileTest, AFileCutInItsPictureDataStillGivesTheWholeSize) {
    Bytes noise(64 * 64 * 3);  // busy enough that most of the file is picture data
    // Steps through 0, 138, 25, 163 and so on, always below 251: neighbouring values differ widely
    // and compress badly, yet each run gives the same picture.
    for (size_t i = 0; i < noise.size(); ++i) noise[i] = uint8_t(i * 7919 % 251);
    const Bytes good = fixtures::EncodeJpeg(64, 64, 3, noise, false);
    auto image = DecodeJpegFile(Write("short.jpg", Bytes(good.begin(), good.begin() + good.size() / 2)));
    ASSERT_TRUE(image);
    EXPECT_EQ(image->width, 64u);
    EXPECT_EQ(image->height, 64u);
    // A warning from the library must not be reported as a failure, so no box may appear.
    EXPECT_TRUE(boxes.empty());
}

}  // namespace
