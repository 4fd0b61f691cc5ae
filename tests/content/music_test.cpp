/*
 * Follows the music from written notation to the finished file. Melody and chord strings must
 * parse to exact pitches and lengths or throw; the arranged events must be sorted, in range and
 * end before the loop point. A short render must come out the same for one thread and for three,
 * with no click where two blocks meet. Last, the generated Ogg file is decoded and checked for
 * length, level and quiet ends.
 */
#include <algorithm>
#include <cmath>
#include <filesystem>

#include <gtest/gtest.h>

#include "content/music.h"
#include "tests/content/audio_probe.h"
#include "tests/content/image_probe.h"

namespace {

TEST(MusicNotation, ReadsPitchesLengthsAndRests) {
    // A note without a length lasts one beat, a fraction may start with a point, and the bar line
    // adds no note. Pitches are MIDI numbers, 12 * (octave + 1) + semitone: F#5 is 72 + 6 = 78 and
    // Bb3 is 48 + 10 = 58. A rest has pitch -1.
    const std::vector<content::ScoreNote> notes = content::ParseMelody("C4 A4:2 | F#5:.5 Bb3 r:1.5 C8:0.25");
    const std::vector<std::pair<int, double>> want = {{60, 1}, {69, 2}, {78, 0.5}, {58, 1}, {-1, 1.5}, {108, 0.25}};
    ASSERT_EQ(notes.size(), want.size());
    for (size_t i = 0; i < want.size(); ++i) {
        EXPECT_EQ(notes[i].pitch, want[i].first) << i;
        EXPECT_DOUBLE_EQ(notes[i].beats, want[i].second) << i;
    }
}

TEST(MusicNotation, ReadsChordSymbols) {
    // Roots are semitones above C, so G is 7 and Bb is 10. Intervals count from the root: "m"
    // lowers the third from 4 to 3, and "7" adds 10. A rest has root -1.
    const std::vector<content::ScoreChord> chords = content::ParseChords("G7:2 Am Bb:3 F#m7 r:1");
    ASSERT_EQ(chords.size(), 5u);
    EXPECT_EQ(chords[0].root, 7);
    EXPECT_EQ(chords[0].intervals, (std::vector<int>{0, 4, 7, 10}));
    EXPECT_DOUBLE_EQ(chords[0].beats, 2);
    EXPECT_EQ(chords[1].root, 9);
    EXPECT_EQ(chords[1].intervals, (std::vector<int>{0, 3, 7}));
    EXPECT_EQ(chords[2].root, 10);
    EXPECT_EQ(chords[3].intervals, (std::vector<int>{0, 3, 7, 10}));
    EXPECT_EQ(chords[4].root, -1);
}

TEST(MusicNotation, RejectsMalformedTokens) {
    // Covers an unknown letter, a missing octave, an empty, zero, non-numeric or negative length,
    // a second octave digit, lower case and a second decimal point.
    for (const char* bad : {"H4", "C", "C4:", "C4:0", "C4:x", "C44", "c4", "C4:1.5.2", "C4:-1"})
        EXPECT_THROW(content::ParseMelody(bad), std::invalid_argument) << bad;
    for (const char* bad : {"Cmaj7", "X", "G7:0", "Gsus"}) EXPECT_THROW(content::ParseChords(bad), std::invalid_argument) << bad;
}

TEST(MusicArrangement, FitsTheLoopWithRoomToRingOut) {
    const std::vector<content::NoteEvent> events = content::ArrangeMusic();
    ASSERT_GT(events.size(), 500u);
    const double length = double(content::kMusicFrames) / content::kMusicRate;
    double end = 0;
    for (size_t i = 0; i < events.size(); ++i) {
        const content::NoteEvent& e = events[i];
        if (i) {
            ASSERT_LE(events[i - 1].start, e.start) << "sorted by start";
        }
        ASSERT_GT(e.start, 0.0);
        ASSERT_GT(e.velocity, 0.0f);
        ASSERT_LE(e.velocity, 1.0f);
        ASSERT_LE(std::abs(e.pan), 1.0f);
        // Takes the latest release over all events, since a long early note can end after one that
        // starts later.
        end = std::max(end, e.start + e.length);
    }
    // The last note is let go a few seconds before the loop point, so its ring fades out.
    EXPECT_LT(end, length - 3.0);
    EXPECT_GT(end, length - 10.0);
}

TEST(MusicSynthesis, BlocksJoinSeamlesslyWhateverTheThreadCount) {
    // One long tone across the half-second block boundary at frame 22050.
    std::vector<content::NoteEvent> events = {{0.3, 0.6, 57, 1, 0.2f, content::Voice::Pad},
                                              {0.45, 0.2, 76, 1, -0.3f, content::Voice::MusicBox}};
    const int64_t frames = content::kMusicRate;
    // Interleaved stereo, left before right. The comparison with three threads is exact, with no
    // tolerance, so the threads must not change even the rounding or the order of the sums.
    const std::vector<float> one = content::RenderMusic(events, frames, 1);
    EXPECT_EQ(one, content::RenderMusic(events, frames, 3));
    // The second difference at the seam is no larger than it is just before it.
    auto curve = [&](int64_t s, int c) {
        // Takes sample s minus twice the one before plus the one before that. A straight ramp of
        // 1, 2, 3 gives 3 - 4 + 1 = 0, while a jump or a kink gives a large value.
        return std::abs(one[size_t(s) * 2 + size_t(c)] - 2 * one[size_t(s - 1) * 2 + size_t(c)] + one[size_t(s - 2) * 2 + size_t(c)]);
    };
    for (int c = 0; c < 2; ++c) {
        float before = 0;
        // The yardstick stops at frame 22048, so it uses samples from before the seam alone. The
        // two checks below, at 22050 and 22051, are the ones whose three samples straddle it.
        for (int64_t s = 22050 - 200; s < 22050 - 1; ++s) before = std::max(before, curve(s, c));
        EXPECT_LE(curve(22050, c), before * 1.5f + 1e-6f);
        EXPECT_LE(curve(22051, c), before * 1.5f + 1e-6f);
    }
}

TEST(GeneratedMusic, DecodesToTheWholePieceBelowFullScaleAndLoopsQuietly) {
    const std::vector<uint8_t> bytes = probe::ReadBytes(TV_ASSETS_DIR "/main/Music/music.ogg");
    ASSERT_FALSE(bytes.empty());
    EXPECT_LT(bytes.size(), 3u * 1024 * 1024);
    probe::DecodedAudio audio;
    ASSERT_TRUE(probe::DecodeVorbis(bytes, &audio));
    EXPECT_EQ(audio.channels, 2);
    EXPECT_EQ(audio.rate, 44100);
    EXPECT_EQ(audio.totalFrames, content::kMusicFrames);
    ASSERT_EQ(audio.samples.size(), size_t(content::kMusicFrames) * 2);
    float peak = 0;
    for (float v : audio.samples) peak = std::max(peak, std::abs(v));
    EXPECT_LT(peak, 0.95f);
    // Bounds the peak from both sides: below full scale with some headroom, yet not so low that
    // the music is faint or silent.
    EXPECT_GT(peak, 0.5f);
    // Both ends are near silence, so the jump from the last sample to the first is inaudible.
    const size_t edge = 44100 / 100 * 2;
    // Covers 882 samples, which is 441 frames or 10 ms of both channels, counted forward from the
    // start and back from the end.
    for (size_t i = 0; i < edge; ++i) {
        ASSERT_LT(std::abs(audio.samples[i]), 0.01f) << "start " << i;
        ASSERT_LT(std::abs(audio.samples[audio.samples.size() - 1 - i]), 0.01f) << "end " << i;
    }
}

}  // namespace
