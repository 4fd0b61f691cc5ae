// A sound decoded as it plays: the length and the pieces handed to the mixer, over the
// system's codec.
#include <algorithm>

#include "sound/audiolib/audio_api.h"
#include "sound/audiolib/audiolib.h"

namespace audiolib {

// The stream is built in a local and moved to out only at the end, so an error leaves out as it
// was and frees the half-opened stream.
int32_t OpenOggStream(std::span<const uint8_t> data, int32_t rate, int32_t channels, size_t maxBytes,
                      std::unique_ptr<OggStream>& out) {
    auto stream = std::make_unique<OggStream>();
    stream->bytes.assign(data.begin(), data.end());
    stream->rate = rate;
    stream->channels = channels;
    const int64_t sourceFrames = OpenDecoder(*stream);
    if (sourceFrames <= 0 || stream->sourceRate <= 0 || stream->sourceChannels <= 0) return kAudioErrorFileForm;
    // Length in output frames: 11025 source frames at 22050 Hz become 22050 at 44100 Hz. It stays
    // a double until the size check, so a huge length is refused before the cast.
    const double frames = double(sourceFrames) * rate / stream->sourceRate;
    if (frames * channels * sizeof(int16_t) > double(maxBytes)) return kAudioErrorMemory;
    stream->frames = size_t(frames + 0.5);
    if (stream->sourceChannels > 8 || !StartConversion(*stream)) return kAudioErrorFormat;
    // The first piece proves that the audio decodes at all.
    while (stream->ready.empty()) {
        if (!RefillDecoder(*stream)) return kAudioErrorFileForm;
    }
    out = std::move(stream);
    return kAudioOk;
}

void RewindOggStream(OggStream& stream) {
    stream.ready.clear();
    stream.readyAt = 0;
    stream.sourceEnded = false;
    // Must follow the clearing of sourceEnded: the Windows decoder sets that flag again when it
    // cannot reopen the bytes.
    RestartDecoder(stream);
    stream.position = 0;
}

size_t ReadOggStream(OggStream& stream, const int16_t** frames, size_t wanted) {
    while (stream.readyAt >= stream.ready.size()) {
        if (!RefillDecoder(stream)) return 0;
        stream.readyAt = 0;
    }
    const size_t channels = size_t(stream.channels);
    const size_t available = (stream.ready.size() - stream.readyAt) / channels;
    // With 4096 stereo values ready and readyAt at 4000, a request for 100 frames gets 48. The
    // inner min keeps the unsigned subtraction from wrapping.
    const size_t n = std::min({wanted, available, stream.frames - std::min(stream.frames, stream.position)});
    *frames = stream.ready.data() + stream.readyAt;
    stream.readyAt += n * channels;
    stream.position += n;
    return n;
}

}  // namespace audiolib
