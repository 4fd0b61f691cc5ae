// The mix of the playing samples that the output device plays.
#include <algorithm>

#include "sound/audiolib/audiolib.h"

namespace audiolib {

namespace {

// Adds up to `frames` frames of a sample from its position, wrapping when it loops. Returns
// the frames written.
size_t AddSample(Sample& sample, int32_t* sum, size_t frames, size_t channels) {
    if (sample.frames == 0) sample.playing = false;
    size_t done = 0;
    while (done < frames && sample.playing) {
        if (sample.position >= sample.frames) {
            sample.position = 0;
            if (!sample.loop) {
                sample.playing = false;
                break;
            }
        }
        OggStream& stream = *sample.stream;
        if (stream.position != sample.position) RewindOggStream(stream);
        const int16_t* from = nullptr;
        const size_t run = ReadOggStream(stream, &from, std::min(frames - done, sample.frames - sample.position));
        if (run == 0) {
            sample.frames = sample.position;  // damage ended it early: that is its length now
            if (sample.frames == 0) sample.playing = false;
            continue;
        }
        int32_t* to = sum + done * channels;
        for (size_t i = 0; i < run * channels; ++i) to[i] += from[i];
        sample.position += run;
        done += run;
    }
    // A sample that has just played its last frame reports itself stopped at once.
    if (sample.position >= sample.frames && !sample.loop) {
        sample.position = 0;
        sample.playing = false;
    }
    return done;
}

}  // namespace

void MixAudio(Library& library, int16_t* out, size_t frames) {
    std::lock_guard lock(library.mutex);
    const size_t channels = size_t(std::max(library.channels, 1));
    constexpr size_t kChunkValues = 1024;
    int32_t sum[kChunkValues];
    const size_t chunkFrames = kChunkValues / channels;
    while (frames > 0) {
        const size_t n = std::min(frames, chunkFrames);
        std::fill_n(sum, n * channels, 0);
        for (auto& sample : library.samples) AddSample(*sample, sum, n, channels);
        for (size_t i = 0; i < n * channels; ++i) {
            int32_t v = sum[i] * library.volume / 100;
            out[i] = int16_t(std::clamp(v, -32768, 32767));
        }
        out += n * channels;
        frames -= n;
    }
}

}  // namespace audiolib
