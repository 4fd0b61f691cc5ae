// The audio library on its own, linked directly.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "sound/audiolib/audio_api.h"
#include "tests/sound/sound_fixture.h"

namespace {

using namespace soundtest;

// Used both for the device and for the stereo test sample, so playback needs no rate conversion
// and the output can be compared sample by sample.
constexpr int kRate = 44100;

// Opens the default device of whatever driver the environment names, and closes it after.
struct Device {
    // Keeps the result so that the destructor frees only a device this object opened. The test of
    // a second BASS_Init relies on such an object staying in charge of the first.
    explicit Device(uint32_t flags = kAudioInit3D) { ok = BASS_Init(1, kRate, flags, nullptr, nullptr); }
    ~Device() {
        if (ok) BASS_Free();
    }
    int32_t ok = 0;
};

// Loads from memory with at most one playback, so a sample has a single channel.
uint32_t Load(const std::vector<uint8_t>& ogg, uint32_t flags = 0) {
    return BASS_SampleLoad(1, ogg.data(), 0, uint32_t(ogg.size()), 1, flags);
}

// Plays one sample through the disk driver to its end and returns what was written, with
// the silence before the start dropped. The device opens paused, so the sample is set
// playing first and its first frame is the first sound written.
std::vector<int16_t> PlayToEnd(const std::vector<uint8_t>& ogg, int volume) {
    // Declared outside the inner block so that it outlives the device. The output is read only
    // after BASS_Free has closed the device.
    DiskOutput disk;
    {
        Device device;
        EXPECT_TRUE(device.ok) << BASS_ErrorGetCode();
        uint32_t sample = Load(ogg);
        EXPECT_NE(sample, 0u);
        uint32_t channel = BASS_SampleGetChannel(sample, 0);
        // Set before BASS_Start, so the very first frame is already scaled.
        EXPECT_TRUE(BASS_SetVolume(uint32_t(volume)));
        EXPECT_TRUE(BASS_ChannelPlay(channel, 1));
        EXPECT_TRUE(BASS_Start());
        EXPECT_TRUE(WaitFor([&] { return BASS_ChannelIsActive(channel) == kAudioStopped; }));
    }
    return WithoutLeadingSilence(disk.Read(), 2);
}

class AudioLibrary : public testing::Test {
protected:
    void SetUp() override {
        PrivateTempDir();
        setenv("SDL_AUDIODRIVER", "dummy", 1);
    }
    // Encoded once and shared by the tests: a quarter of a second, 11025 frames or 22050 samples.
    // Tests that damage the data work on a copy.
    static const std::vector<uint8_t>& Stereo() {
        static const auto ogg = MakeOgg(kRate, 2, kRate / 4);
        return ogg;
    }
};

TEST_F(AudioLibrary, WritesTheDecodedSamplesScaledByTheVolume) {
    const std::vector<int16_t> decoded = DecodeReference(Stereo());
    ASSERT_EQ(decoded.size(), size_t(kRate / 4) * 2);
    // At volume 0 the expected samples are all silence, so nothing is left of them once the
    // leading silence is dropped, and the check comes down to the output being zero throughout.
    for (int volume : {100, 35, 0}) {
        SCOPED_TRACE(volume);
        std::vector<int16_t> written = PlayToEnd(Stereo(), volume);
        const std::vector<int16_t> expected = WithoutLeadingSilence(Scaled(decoded, volume), 2);
        // Has to stop the test on failure, because std::equal below reads as many samples from
        // written as expected holds. The output may be longer, since silence can follow the
        // sample.
        ASSERT_GE(written.size(), expected.size());
        EXPECT_TRUE(std::equal(expected.begin(), expected.end(), written.begin()));
        // Nothing after the end: the sample does not repeat without the loop flag.
        EXPECT_TRUE(std::all_of(written.begin() + long(expected.size()), written.end(),
                                [](int16_t v) { return v == 0; }));
    }
}

// The flag is set on the sample handle while its channel is already playing, and has to affect
// that channel. Clearing it lets the current pass run to its end, so the output still consists of
// whole periods.
TEST_F(AudioLibrary, LoopFlagGivenWithTheSampleHandleRepeatsUntilCleared) {
    const std::vector<int16_t> period = DecodeReference(Stereo());
    DiskOutput disk;
    std::vector<int16_t> written;
    {
        Device device;
        ASSERT_TRUE(device.ok);
        uint32_t sample = Load(Stereo());
        uint32_t channel = BASS_SampleGetChannel(sample, 0);
        ASSERT_TRUE(BASS_ChannelPlay(channel, 1));
        ASSERT_TRUE(BASS_ChannelSetFlags(sample, kAudioSampleLoop));  // the sample, not the channel
        ASSERT_TRUE(BASS_Start());
        // A sample takes 2 bytes, so this waits for more than three periods of output: 22050 * 2 *
        // 3 = 132300 bytes.
        ASSERT_TRUE(WaitFor([&] { return disk.Bytes() > period.size() * 2 * 3; }));
        EXPECT_EQ(BASS_ChannelIsActive(channel), kAudioPlaying);
        ASSERT_TRUE(BASS_ChannelSetFlags(sample, 0));
        EXPECT_TRUE(WaitFor([&] { return BASS_ChannelIsActive(channel) == kAudioStopped; }));
    }
    written = disk.Read();
    // Whole periods back to back, then silence once the flag is cleared.
    const Periods found = FindPeriods(written, period);
    EXPECT_GE(found.count, 3);
    EXPECT_TRUE(std::all_of(written.begin() + long(found.end), written.end(), [](int16_t v) { return v == 0; }));
}

TEST_F(AudioLibrary, ConvertsOtherRatesAndChannelCounts) {
    // 5512 mono frames at 22050 Hz last a quarter of a second, which makes about 11025 frames at
    // the device's 44100 Hz. The tolerance of about 110 frames leaves room for the resampler and
    // for quiet samples trimmed at the end.
    const auto mono = MakeOgg(kRate / 2, 1, kRate / 8);
    std::vector<int16_t> written = PlayToEnd(mono, 100);
    while (!written.empty() && written.back() == 0) written.pop_back();
    // Trimming zeros may take only the right half of the last frame, so an odd count is rounded
    // up.
    const size_t frames = (written.size() + 1) / 2;
    EXPECT_NEAR(double(frames), double(kRate / 4), kRate / 400.0);
    // Mono input has to reach the left and right channel with equal values.
    for (size_t i = 0; i + 1 < written.size(); i += 2) ASSERT_EQ(written[i], written[i + 1]) << i;
}

TEST_F(AudioLibrary, DamagedStreamsGiveNoHandle) {
    Device device;
    ASSERT_TRUE(device.ok);
    const std::vector<uint8_t>& good = Stereo();
    // XOR with a non-zero value changes the byte whatever it held before.
    auto with = [&](size_t at, uint8_t value) {
        auto copy = good;
        copy[at] ^= value;
        return copy;
    };
    struct Case {
        const char* name;
        std::vector<uint8_t> bytes;
    };
    // The first Ogg page is 58 bytes long: a 27-byte header, one segment length and the 30-byte
    // Vorbis identification packet. Byte 30 therefore lies in that packet, and the 58-byte case
    // ends before the other headers that a decoder needs.
    const Case headerDamage[] = {
        {"empty", {}},
        {"not ogg", std::vector<uint8_t>(2000, 0x5a)},
        {"only the first page", {good.begin(), good.begin() + 58}},
        {"capture pattern", with(0, 0xff)},
        {"vorbis id packet", with(30, 0xff)},  // inside the identification header
        {"half the headers", {good.begin(), good.begin() + long(good.size() / 8)}},
    };
    for (const Case& c : headerDamage) {
        SCOPED_TRACE(c.name);
        // An empty vector may give a null pointer, which would be refused as a bad parameter, as
        // the check further down shows. A valid pointer with length 0 reaches the format check
        // instead.
        const uint8_t* data = c.bytes.empty() ? good.data() : c.bytes.data();
        EXPECT_EQ(BASS_SampleLoad(1, data, 0, uint32_t(c.bytes.size()), 1, 0), 0u);
        EXPECT_EQ(BASS_ErrorGetCode(), kAudioErrorFileForm);
    }
    // Damage in the audio may decode to something or nothing; it must not crash or hang.
    for (size_t at = good.size() / 3; at < good.size(); at += good.size() / 7) {
        auto copy = with(at, 0xa5);
        copy.resize(copy.size() - 100);
        uint32_t sample = Load(copy);
        // Either result is accepted. A handle that was given is played and then freed without
        // waiting for the end, so freeing during playback is covered as well.
        if (sample) {
            BASS_ChannelPlay(BASS_SampleGetChannel(sample, 0), 1);
            BASS_SampleFree(sample);
        }
    }
    EXPECT_EQ(BASS_SampleLoad(1, nullptr, 0, 10, 1, 0), 0u);
    EXPECT_EQ(BASS_ErrorGetCode(), kAudioErrorParameter);
    EXPECT_EQ(BASS_SampleLoad(0, good.data(), 0, uint32_t(good.size()), 1, 0), 0u);  // files are not read
    EXPECT_EQ(BASS_ErrorGetCode(), kAudioErrorParameter);
}

TEST_F(AudioLibrary, ErrorsOfDeviceAndHandles) {
    // Closed device.
    EXPECT_FALSE(BASS_Start());
    EXPECT_EQ(BASS_ErrorGetCode(), kAudioErrorInit);
    // -1 tells a closed device apart from a volume of 0.
    EXPECT_EQ(BASS_GetVolume(), -1);
    EXPECT_EQ(Load(Stereo()), 0u);
    EXPECT_EQ(BASS_ErrorGetCode(), kAudioErrorInit);
    EXPECT_FALSE(BASS_Free());

    // Arguments refused before anything opens.
    EXPECT_FALSE(BASS_Init(2, kRate, 0, nullptr, nullptr));
    EXPECT_EQ(BASS_ErrorGetCode(), kAudioErrorDevice);
    EXPECT_FALSE(BASS_Init(1, 0, 0, nullptr, nullptr));
    EXPECT_EQ(BASS_ErrorGetCode(), kAudioErrorParameter);
    // The device number and the rate were valid this time, so the failure comes from the driver.
    // The working driver is put back right after, because the devices below need it.
    setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
    EXPECT_FALSE(BASS_Init(1, kRate, 0, nullptr, nullptr));
    EXPECT_EQ(BASS_ErrorGetCode(), kAudioErrorDriver);
    setenv("SDL_AUDIODRIVER", "dummy", 1);

    {
        Device device(0);  // without 3D
        ASSERT_TRUE(device.ok);
        // The last error was kAudioErrorDriver, so this shows that a successful call resets the
        // code.
        EXPECT_EQ(BASS_ErrorGetCode(), kAudioOk);
        // The refused second call leaves the first device open; the calls below still use it.
        EXPECT_FALSE(BASS_Init(1, kRate, 0, nullptr, nullptr));
        EXPECT_EQ(BASS_ErrorGetCode(), kAudioErrorAlready);
        EXPECT_FALSE(BASS_Set3DFactors(-1, 1, -1));
        EXPECT_EQ(BASS_ErrorGetCode(), kAudioErrorNo3D);

        EXPECT_EQ(BASS_GetVolume(), 100);
        EXPECT_FALSE(BASS_SetVolume(101));
        EXPECT_EQ(BASS_ErrorGetCode(), kAudioErrorParameter);
        EXPECT_TRUE(BASS_SetVolume(35));
        EXPECT_EQ(BASS_GetVolume(), 35);

        uint32_t sample = Load(Stereo());
        ASSERT_NE(sample, 0u);
        uint32_t channel = BASS_SampleGetChannel(sample, 0);
        ASSERT_NE(channel, 0u);
        EXPECT_EQ(BASS_ChannelIsActive(channel), kAudioStopped);
        EXPECT_FALSE(BASS_ChannelPlay(sample, 1));  // a sample is not a channel
        EXPECT_EQ(BASS_ErrorGetCode(), kAudioErrorHandle);
        EXPECT_EQ(BASS_SampleGetChannel(channel, 0), 0u);
        EXPECT_EQ(BASS_ErrorGetCode(), kAudioErrorHandle);

        ASSERT_TRUE(BASS_ChannelPlay(channel, 1));  // output is not started: it stays playing
        EXPECT_EQ(BASS_ChannelIsActive(channel), kAudioPlaying);
        // The sample's only playback is busy, so asking for a new channel fails, while asking for
        // any channel returns the one already in use.
        EXPECT_EQ(BASS_SampleGetChannel(sample, 1), 0u);
        EXPECT_EQ(BASS_ErrorGetCode(), kAudioErrorNoChannel);
        EXPECT_EQ(BASS_SampleGetChannel(sample, 0), channel);
        EXPECT_TRUE(BASS_SampleStop(sample));
        EXPECT_EQ(BASS_ChannelIsActive(channel), kAudioStopped);

        EXPECT_TRUE(BASS_SampleFree(sample));
        // Freeing the sample ends its channel too. The result is the same as for a channel that
        // merely stopped, and only the error code shows that the handle is no longer valid.
        EXPECT_EQ(BASS_ChannelIsActive(channel), kAudioStopped);
        EXPECT_EQ(BASS_ErrorGetCode(), kAudioErrorHandle);
        EXPECT_FALSE(BASS_ChannelSetFlags(sample, kAudioSampleLoop));
        EXPECT_FALSE(BASS_SampleFree(sample));
    }
    // The block above has closed its device, so this one opens afresh, now with 3D, and accepts
    // the call refused before. The volume of 35 set on the old device does not carry over.
    Device device(kAudioInit3D);
    ASSERT_TRUE(device.ok);
    EXPECT_TRUE(BASS_Set3DFactors(-1, 1, -1));
    EXPECT_EQ(BASS_GetVolume(), 100);  // a new device starts at full gain
}

// Without a sound device the ALSA library would print its own error lines (eight on a
// machine without a card) into whatever log holds the saver's stderr.
TEST_F(AudioLibrary, NoSoundDeviceLeavesStderrQuiet) {
    setenv("ALSA_CONFIG_PATH", TV_SOURCE_DIR "/tests/fixtures/alsa-no-device.conf", 1);
    setenv("SDL_AUDIODRIVER", "alsa", 1);
    std::FILE* capture = std::tmpfile();
    ASSERT_NE(capture, nullptr);
    std::fflush(stderr);
    const int saved = dup(2);
    dup2(fileno(capture), 2);
    const bool opened = BASS_Init(1, kRate, 0, nullptr, nullptr);
    std::fflush(stderr);
    dup2(saved, 2);
    close(saved);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    EXPECT_FALSE(opened);
    EXPECT_EQ(BASS_ErrorGetCode(), kAudioErrorDriver);

    std::rewind(capture);
    std::string text;
    for (int c; (c = std::fgetc(capture)) != EOF;) text += char(c);
    std::fclose(capture);
    EXPECT_EQ(text, "");
}

}  // namespace
