// The codec of the Windows build: stb_vorbis over the bytes in memory. It gives any channel
// count as stereo itself; another rate is brought to the output's by linear interpolation.
#include <algorithm>
#include <climits>

#include "sound/audiolib/audiolib.h"

#define STB_VORBIS_NO_STDIO
#define STB_VORBIS_NO_PUSHDATA_API
#include <stb/stb_vorbis.h>

namespace audiolib {

struct Decoder {
    stb_vorbis* file = nullptr;
    // Source frames not yet passed by the resampler, and the index of the first of them.
    std::vector<int16_t> source;
    int64_t sourceBase = 0;
    int64_t outputIndex = 0;  // output frames made since the start
    bool resample = false;
};

namespace {

// Source frames decoded per refill: the same short stretch of work as on the other build.
constexpr int kDecodeFrames = 4096;

bool Open(OggStream& stream) {
    Decoder& decoder = *stream.decoder;
    if (decoder.file) stb_vorbis_close(decoder.file);
    decoder.file = nullptr;
    if (stream.bytes.empty() || stream.bytes.size() > size_t(INT_MAX)) return false;
    int error = 0;
    decoder.file = stb_vorbis_open_memory(stream.bytes.data(), int(stream.bytes.size()), &error, nullptr);
    return decoder.file != nullptr;
}

// Appends the next decoded piece, as output channels; false at the end of the source.
bool DecodePiece(OggStream& stream, std::vector<int16_t>& to) {
    Decoder& decoder = *stream.decoder;
    if (!decoder.file) return false;
    const size_t channels = size_t(stream.channels);
    const size_t at = to.size();
    to.resize(at + size_t(kDecodeFrames) * channels);
    const int got = stb_vorbis_get_samples_short_interleaved(decoder.file, int(channels), to.data() + at,
                                                             int(size_t(kDecodeFrames) * channels));
    to.resize(at + size_t(std::max(got, 0)) * channels);
    return got > 0;
}

// Makes the output frames whose two neighbouring source frames are at hand; at the end of
// the source the last frame stands in for those after it.
void Resample(OggStream& stream) {
    Decoder& decoder = *stream.decoder;
    const size_t channels = size_t(stream.channels);
    const int64_t have = int64_t(decoder.source.size() / channels);
    if (have == 0) return;
    const int64_t rate = stream.rate, sourceRate = stream.sourceRate;
    stream.ready.clear();
    for (;;) {
        const int64_t scaled = decoder.outputIndex * sourceRate;
        const int64_t n = scaled / rate - decoder.sourceBase;
        const int64_t fraction = scaled % rate;
        if (n + 1 >= have && !stream.sourceEnded) break;
        if (n >= have) break;
        const int16_t* a = &decoder.source[size_t(n) * channels];
        const int16_t* b = n + 1 < have ? a + channels : a;
        for (size_t c = 0; c < channels; ++c) {
            stream.ready.push_back(int16_t(a[c] + (int64_t(b[c]) - a[c]) * fraction / rate));
        }
        ++decoder.outputIndex;
    }
    // Keep the frame the next output still needs.
    const int64_t keep = std::clamp<int64_t>(decoder.outputIndex * sourceRate / rate - decoder.sourceBase, 0, have);
    decoder.source.erase(decoder.source.begin(), decoder.source.begin() + long(size_t(keep) * channels));
    decoder.sourceBase += keep;
}

}  // namespace

void DecoderDeleter::operator()(Decoder* decoder) const {
    if (decoder->file) stb_vorbis_close(decoder->file);
    delete decoder;
}

int64_t OpenDecoder(OggStream& stream) {
    stream.decoder.reset(new Decoder);
    if (!Open(stream)) return 0;
    const stb_vorbis_info info = stb_vorbis_get_info(stream.decoder->file);
    stream.sourceRate = int32_t(info.sample_rate);
    stream.sourceChannels = info.channels;
    const unsigned length = stb_vorbis_stream_length_in_samples(stream.decoder->file);
    return length == 0xffffffffu ? 0 : int64_t(length);  // the last page not found
}

bool StartConversion(OggStream& stream) {
    stream.decoder->resample = stream.sourceRate != stream.rate;
    return stream.channels == 1 || stream.channels == 2;  // what stb_vorbis can mix down to
}

bool RefillDecoder(OggStream& stream) {
    if (stream.sourceEnded) return false;
    Decoder& decoder = *stream.decoder;
    if (!decoder.resample) {
        stream.ready.clear();
        if (!DecodePiece(stream, stream.ready)) stream.sourceEnded = true;
        return !stream.ready.empty();
    }
    if (!DecodePiece(stream, decoder.source)) stream.sourceEnded = true;
    Resample(stream);
    // The resampler may need more source before it gives anything; that is not the end.
    return !stream.ready.empty() || !stream.sourceEnded;
}

void RestartDecoder(OggStream& stream) {
    Decoder& decoder = *stream.decoder;
    decoder.source.clear();
    decoder.sourceBase = 0;
    decoder.outputIndex = 0;
    stream.sourceEnded = !Open(stream);
}

}  // namespace audiolib
