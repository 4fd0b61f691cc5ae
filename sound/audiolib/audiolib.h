// Inside the audio library: decoded sounds, the library state shared with the mixing
// thread, and the pieces the entry points are built from. The codec and the output device
// are the system's (linux/, windows/); everything here is the same on both.
#pragma once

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
struct Decoder;  // the codec's state and the conversion to the output format
struct DecoderDeleter {
    void operator()(Decoder* decoder) const;
};

struct OggStream {
    std::vector<uint8_t> bytes;  // our own copy of the compressed sound
    std::unique_ptr<Decoder, DecoderDeleter> decoder;
    int32_t sourceRate = 0, sourceChannels = 0;
    bool sourceEnded = false;
    std::vector<int16_t> ready;  // decoded frames in the output format
    size_t readyAt = 0;
    int32_t rate = 0, channels = 0;  // of the output
    size_t frames = 0;               // the length in output frames
    size_t position = 0;             // output frames handed out since the start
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

// The codec, one per system. OpenDecoder reads the headers of stream.bytes, sets the
// source rate and channels and returns the source length in frames (0 or less: not a
// stream it can play). StartConversion prepares the output format of the stream; false
// when it cannot be reached. RefillDecoder replaces stream.ready with the next piece in
// the output format and sets sourceEnded at the end of the source; false once nothing
// more will come. RestartDecoder goes back to the first frame of the source.
int64_t OpenDecoder(OggStream& stream);
bool StartConversion(OggStream& stream);
bool RefillDecoder(OggStream& stream);
void RestartDecoder(OggStream& stream);

// ---------------------------------------------------------------------------- state
struct Sample {
    uint32_t handle = 0;
    std::unique_ptr<OggStream> stream;
    size_t frames = 0;
    size_t position = 0;  // next frame to mix; anything that sets it to 0 rewinds the stream
    bool playing = false;
    bool loop = false;
};

struct Output;  // the system's output device

// The mixing thread reads samples and volume under mutex; everything else is written only
// by the entry points, which also take the mutex.
struct Library {
    std::mutex mutex;
    Output* output = nullptr;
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

// ---------------------------------------------------------------------------- output
// The output device, one per system. It calls MixAudio from a thread of its own while it
// runs; it opens paused. The caller of these never holds the library mutex: the device
// holds a lock of its own around MixAudio, which takes the mutex, so the two are always
// taken in that order. OpenOutput returns null, with nothing left open, when there is no
// device; CloseOutput returns only after the last MixAudio call has ended.
Output* OpenOutput(Library& library, int32_t rate, int32_t channels);
void PauseOutput(Output* output, bool pause);
void CloseOutput(Output* output);

// ---------------------------------------------------------------------------- mixing
// Fills `frames` interleaved frames with the sum of the playing samples, the volume applied
// and clipped.
void MixAudio(Library& library, int16_t* out, size_t frames);

}  // namespace audiolib
