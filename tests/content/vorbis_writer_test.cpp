/*
 * Encodes generated sine tones to Vorbis in memory and checks the outcome. One test decodes the
 * bytes through the probe and compares format, length and loudness per channel, since a lossy
 * codec does not return the same samples. The others need no decoding: they compare two encodings
 * byte for byte and expect an exception for an incomplete frame.
 */
#include <cmath>

#include <gtest/gtest.h>

#include "content/vorbis_writer.h"
#include "tests/content/audio_probe.h"

namespace {

TEST(VorbisWriter, KeepsTheExactLengthAndTheSignal) {
    // An odd length, not a multiple of any block size; different tones left and right.
    const int frames = 12345, rate = 44100;
    std::vector<float> in(size_t(frames) * 2);
    for (int i = 0; i < frames; ++i) {
        in[size_t(i) * 2] = 0.5f * float(std::sin(2 * M_PI * 440 * i / rate));
        in[size_t(i) * 2 + 1] = 0.25f * float(std::sin(2 * M_PI * 660 * i / rate));
    }
    const std::vector<uint8_t> bytes = content::EncodeVorbis(in, 2, rate, 0.3f, {{"TITLE", "test"}});
    probe::DecodedAudio out;
    ASSERT_TRUE(probe::DecodeVorbis(bytes, &out));
    EXPECT_EQ(out.channels, 2);
    EXPECT_EQ(out.rate, rate);
    EXPECT_EQ(out.totalFrames, frames);
    ASSERT_EQ(out.samples.size(), in.size());
    // Energy per channel survives coding: 0.5 and 0.25 amplitude sines.
    double left = 0, right = 0;
    // The first and last 1000 frames are left out, so effects at the ends do not sway the
    // measurement.
    for (int i = 1000; i < frames - 1000; ++i) {
        left += double(out.samples[size_t(i) * 2]) * out.samples[size_t(i) * 2];
        right += double(out.samples[size_t(i) * 2 + 1]) * out.samples[size_t(i) * 2 + 1];
    }
    const int n = frames - 2000;
    // A sine's RMS is its amplitude over √2, about 0.354 left and 0.177 right, so swapped channels
    // would fail too.
    EXPECT_NEAR(std::sqrt(left / n), 0.5 / std::sqrt(2.0), 0.02);
    EXPECT_NEAR(std::sqrt(right / n), 0.25 / std::sqrt(2.0), 0.02);
}

TEST(VorbisWriter, SameInputGivesSameBytes) {
    std::vector<float> in(2000);
    for (size_t i = 0; i < in.size(); ++i) in[i] = float(std::sin(double(i) * 0.05)) * 0.3f;
    EXPECT_EQ(content::EncodeVorbis(in, 1, 22050, 0.2f), content::EncodeVorbis(in, 1, 22050, 0.2f));
}

TEST(VorbisWriter, RejectsSamplesThatDoNotFillWholeFrames) {
    EXPECT_THROW(content::EncodeVorbis(std::vector<float>(3), 2, 44100, 0.2f), std::invalid_argument);
}

}  // namespace
