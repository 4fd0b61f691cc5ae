// The JPEG decoder of the Windows build (stb_image) behind the same calls and the same
// failure message as the libjpeg one.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "os/os.h"
#include "textures/textures.h"

namespace {

const char* const kFixture = TV_SOURCE_DIR "/tests/fixtures/tiny.jpg";

// Opened as binary so that Windows does not translate line ends inside the image. A file that
// cannot be opened gives an empty vector.
std::vector<uint8_t> ReadAll(const char* path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

class StbJpeg : public ::testing::Test {
protected:
    void SetUp() override {
        // The recorder captures this, so TearDown has to replace it before the fixture is
        // destroyed.
        os::SetMessageBoxRecorder([this](const os::MessageBoxCall& call) { messages_.push_back(call); });
    }
    void TearDown() override { os::SetMessageBoxRecorder({}); }
    void ExpectOneFailureMessage() {
        ASSERT_EQ(messages_.size(), 1u);
        EXPECT_EQ(messages_[0].text, "Unable to load JPG File!");
        EXPECT_EQ(messages_[0].caption, "Error");
        // Cleared so that the next failure is counted on its own.
        messages_.clear();
    }
    std::vector<os::MessageBoxCall> messages_;
};

TEST_F(StbJpeg, TheFixtureDecodesFromBytesAndFromItsFileAlike) {
    const std::vector<uint8_t> bytes = ReadAll(kFixture);
    std::optional<DecodedImage> fromBytes = DecodeJpegBytes(bytes);
    std::optional<DecodedImage> fromFile = DecodeJpegFile(kFixture);
    ASSERT_TRUE(fromBytes && fromFile);
    EXPECT_EQ(fromBytes->components, 3u);
    EXPECT_EQ(fromBytes->width, 8u);
    EXPECT_EQ(fromBytes->height, 8u);
    // Compares all 8 x 8 x 3 = 192 bytes; the sizes checked above make that length valid for the
    // first image.
    EXPECT_EQ(std::vector<uint8_t>(fromBytes->pixels.get(), fromBytes->pixels.get() + 8 * 8 * 3),
              std::vector<uint8_t>(fromFile->pixels.get(), fromFile->pixels.get() + 8 * 8 * 3));
    EXPECT_TRUE(messages_.empty());
}

TEST_F(StbJpeg, EveryFailureShowsTheOneMessage) {
    const std::vector<uint8_t> bytes = ReadAll(kFixture);
    const struct {
        const char* what;
        std::vector<uint8_t> bytes;
    } cases[] = {
        {"empty", {}},
        {"header only", {bytes.begin(), bytes.begin() + 20}},
        {"not a JPEG", {'G', 'I', 'F', '8', '9', 'a', 0, 0}},
        // A frame header claiming 65500 x 65500: refused before any pixel is decoded.
        {"too large", [&] {
             std::vector<uint8_t> b = bytes;
             for (size_t i = 0; i + 8 < b.size(); ++i) {
                 // FF C0 starts the frame header. Two length bytes and one precision byte follow,
                 // so the height is at offsets 5 and 6 and the width at 7 and 8, high byte first:
                 // 0xFFDC is 65500. The loop bound keeps offset 8 inside the file.
                 if (b[i] == 0xFF && b[i + 1] == 0xC0) {
                     b[i + 5] = b[i + 7] = 0xFF;
                     b[i + 6] = b[i + 8] = 0xDC;
                     break;
                 }
             }
             return b;
         }()},
    };
    for (const auto& c : cases) {
        EXPECT_FALSE(DecodeJpegBytes(c.bytes)) << c.what;
        ExpectOneFailureMessage();
    }
    // A missing file has to end in the same message as bad data.
    EXPECT_FALSE(DecodeJpegFile(TV_BINARY_DIR "/no-such-picture.jpg"));
    ExpectOneFailureMessage();
}

}  // namespace
