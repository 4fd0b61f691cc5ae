// Inside the audio library: decoded sounds, the library state shared with the mixing
// thread, and the pieces the entry points are built from.
#pragma once

#include <SDL.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <span>
#include <vector>

namespace audiolib {

// ---------------------------------------------------------------------------- decoding
// Interleaved signed 16-bit PCM in host byte order.
struct Pcm {
    int32_t rate = 0;
    int32_t channels = 0;
    std::vector<int16_t> samples;
};

// The whole of an Ogg Vorbis stream held in memory. Returns kAudioOk or the error code: a
// stream that does not open, decodes to nothing, or would decode past maxBytes fails.
int32_t DecodeOggVorbis(std::span<const uint8_t> data, size_t maxBytes, Pcm& out);

// Converts to the output's rate and channel count; a no-op when they already match.
int32_t ConvertPcm(Pcm& pcm, int32_t rate, int32_t channels, size_t maxBytes);

// ---------------------------------------------------------------------------- state
struct Sample {
    uint32_t handle = 0;
    std::vector<int16_t> pcm;  // in the output format
    size_t frames = 0;
    size_t position = 0;  // next frame to mix
    bool playing = false;
    bool loop = false;
};

// The mixing thread reads samples and volume under mutex; everything else is written only
// by the entry points, which also take the mutex.
struct Library {
    std::mutex mutex;
    SDL_AudioDeviceID device = 0;
    bool open = false;
    bool with3D = false;
    int32_t rate = 0;
    int32_t channels = 0;
    int32_t volume = 100;
    float distance = 1, rollOff = 1, doppler = 1;
    std::vector<std::unique_ptr<Sample>> samples;
    uint32_t nextHandle = 1;
};
extern Library gLibrary;

// ---------------------------------------------------------------------------- mixing
// The SDL audio callback: sums the playing samples, applies the volume and clips.
void MixAudio(void* library, Uint8* stream, int length);

}  // namespace audiolib
