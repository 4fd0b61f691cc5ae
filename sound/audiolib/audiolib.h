// Inside the audio library: decoded sounds, the library state shared with the mixing
// thread, and the pieces the entry points are built from.
#pragma once

#include <SDL.h>
#include <vorbis/vorbisfile.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <span>
#include <vector>

namespace audiolib {

// ---------------------------------------------------------------------------- decoding
// Sounds are decoded as they play, a piece at a time on the mixing thread, so a long piece
// of music costs neither a wait at load nor its decoded size in memory.
struct MemoryReader {
    std::span<const uint8_t> data;
    size_t position = 0;
};

struct OggStream {
    ~OggStream();
    std::vector<uint8_t> bytes;  // our own copy of the compressed sound
    MemoryReader reader;
    OggVorbis_File file;
    bool fileOpen = false;
    int32_t sourceRate = 0, sourceChannels = 0;
    SDL_AudioStream* converter = nullptr;  // null when the source has the output's format
    bool sourceEnded = false;
    std::vector<int16_t> ready;  // decoded frames in the output format
    size_t readyAt = 0;
    int32_t channels = 0;  // of the output
    size_t frames = 0;     // the length in output frames
    size_t position = 0;   // output frames handed out since the start
};

// Opens an Ogg Vorbis stream held in memory for output at rate and channels. Returns
// kAudioOk or the error code: a stream that does not open, decodes to nothing, or would be
// longer than maxBytes once decoded fails.
int32_t OpenOggStream(std::span<const uint8_t> data, int32_t rate, int32_t channels, size_t maxBytes,
                      std::unique_ptr<OggStream>& out);
// Back to the first frame.
void RewindOggStream(OggStream& stream);
// Points *frames at up to `wanted` next frames and returns how many; 0 at the end (which
// can come before `frames` in a damaged stream).
size_t ReadOggStream(OggStream& stream, const int16_t** frames, size_t wanted);

// ---------------------------------------------------------------------------- state
struct Sample {
    uint32_t handle = 0;
    std::unique_ptr<OggStream> stream;
    size_t frames = 0;
    size_t position = 0;  // next frame to mix; anything that sets it to 0 rewinds the stream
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

// The ALSA library's own error lines dropped from QuietAlsa to RestoreAlsa (nothing where
// there is no ALSA library).
void QuietAlsa();
void RestoreAlsa();

}  // namespace audiolib
