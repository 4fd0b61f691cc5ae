/*
 * Decodes an Ogg Vorbis stream held in memory into 16-bit samples, and converts such samples to
 * another rate and channel count. DecodeOggVorbis lets vorbisfile pull bytes from a MemoryReader
 * through the callbacks and appends each decoded piece to a Pcm. ConvertPcm takes a filled Pcm and
 * replaces its contents with the output of an SDL audio stream. Both handle the whole sound in one
 * call, keep no state between calls and report an error code.
 */
#include <vorbis/vorbisfile.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <limits>

#include "sound/audiolib/audio_api.h"
#include "sound/audiolib/audiolib.h"

namespace audiolib {

namespace {

// vorbisfile reads the stream through these; every read and seek stays inside the span.
struct MemoryReader {
    std::span<const uint8_t> data;
    // Stays within 0 and data.size(), so the subtraction in ReadMemory cannot wrap.
    size_t position = 0;
};

size_t ReadMemory(void* buffer, size_t size, size_t count, void* source) {
    auto* reader = static_cast<MemoryReader*>(source);
    if (size == 0 || count == 0) return 0;
    size_t left = reader->data.size() - reader->position;
    // Whole items only, as fread does: with 10 bytes left and a size of 4, 2 items are copied and
    // the position moves by 8.
    size_t items = std::min(count, left / size);
    std::memcpy(buffer, reader->data.data() + reader->position, items * size);
    reader->position += items * size;
    return items;
}

int SeekMemory(void* source, ogg_int64_t offset, int whence) {
    auto* reader = static_cast<MemoryReader*>(source);
    const auto size = ogg_int64_t(reader->data.size());
    ogg_int64_t base = 0;
    if (whence == SEEK_CUR) base = ogg_int64_t(reader->position);
    else if (whence == SEEK_END) base = size;
    else if (whence != SEEK_SET) return -1;
    // Tested before adding, so a huge offset cannot overflow. At position 30 of 100, SEEK_CUR
    // accepts -30 to 70; the end itself is a valid target.
    if (offset < -base || offset > size - base) return -1;
    reader->position = size_t(base + offset);
    return 0;
}

long TellMemory(void* source) { return long(static_cast<MemoryReader*>(source)->position); }

// The null entry is the close callback: the bytes belong to the caller, so ov_clear has nothing to
// release.
const ov_callbacks kMemoryCallbacks = {ReadMemory, SeekMemory, nullptr, TellMemory};

}  // namespace

int32_t DecodeOggVorbis(std::span<const uint8_t> data, size_t maxBytes, Pcm& out) {
    MemoryReader reader{data};
    OggVorbis_File file;
    // The decoder keeps a pointer to reader, which must therefore outlive it. A failed open needs
    // no ov_clear.
    if (ov_open_callbacks(&reader, &file, nullptr, 0, kMemoryCallbacks) != 0) {
        return kAudioErrorFileForm;
    }
    const vorbis_info* info = ov_info(&file, -1);
    out = Pcm{};
    out.rate = int32_t(info->rate);
    out.channels = info->channels;
    const int bigEndian = SDL_BYTEORDER == SDL_BIG_ENDIAN ? 1 : 0;
    int32_t result = kAudioOk;
    char buffer[16384];
    for (;;) {
        int link = 0;
        long got = ov_read(&file, buffer, sizeof buffer, bigEndian, 2, 1, &link);
        if (got == OV_HOLE) continue;  // a gap in the data: carry on after it
        if (got <= 0) break;           // the end, or damage past which nothing decodes
        // A chained stream may change format; such a link and all after it are left out.
        const vorbis_info* now = ov_info(&file, link);
        if (now->rate != out.rate || now->channels != out.channels) break;
        // got counts bytes while samples holds 16-bit values, hence the doubling. Checked before
        // the buffer grows; exactly maxBytes still passes.
        if ((out.samples.size() * 2 + size_t(got)) > maxBytes) {
            result = kAudioErrorMemory;
            break;
        }
        size_t at = out.samples.size();
        out.samples.resize(at + size_t(got) / 2);
        std::memcpy(out.samples.data() + at, buffer, size_t(got) / 2 * 2);
    }
    ov_clear(&file);
    // Damage after at least one whole frame still counts as success, with what was decoded.
    if (result == kAudioOk && out.samples.size() < size_t(out.channels)) result = kAudioErrorFileForm;
    if (result != kAudioOk) out = Pcm{};
    return result;
}

int32_t ConvertPcm(Pcm& pcm, int32_t rate, int32_t channels, size_t maxBytes) {
    if (pcm.rate == rate && pcm.channels == channels) return kAudioOk;
    if (pcm.channels <= 0 || pcm.channels > 8 || pcm.rate <= 0) return kAudioErrorFormat;
    // A stream at a very low rate would grow without bound on the way up.
    const double frames = double(pcm.samples.size() / size_t(pcm.channels));
    // Worked out in double so the products cannot overflow: 8000 mono frames at 8000 Hz become
    // 176400 bytes as 44100 Hz stereo.
    if (frames * rate / pcm.rate * channels * sizeof(int16_t) > double(maxBytes)) {
        return kAudioErrorMemory;
    }
    SDL_AudioStream* stream = SDL_NewAudioStream(AUDIO_S16SYS, Uint8(pcm.channels), pcm.rate,
                                                 AUDIO_S16SYS, Uint8(channels), rate);
    if (!stream) return kAudioErrorFormat;
    // The stream holds back the last stretch even when flushed: push silence after the
    // sound and cut the result to the converted length.
    const size_t inFrames = pcm.samples.size() / size_t(pcm.channels);
    // Rounded to the nearest frame: 1000 frames from 48000 to 44100 Hz give 918.75, so 919.
    const size_t outFrames = size_t(double(inFrames) * rate / pcm.rate + 0.5);
    std::vector<int16_t> padding((size_t(pcm.rate) / 4 + 4096) * size_t(pcm.channels), 0);
    const size_t inBytes = pcm.samples.size() * sizeof(int16_t);
    int32_t result = kAudioOk;
    std::vector<int16_t> converted;
    // SDL takes lengths as int, so a larger input is refused before the cast.
    if (inBytes > size_t(std::numeric_limits<int>::max()) ||
        SDL_AudioStreamPut(stream, pcm.samples.data(), int(inBytes)) != 0 ||
        SDL_AudioStreamPut(stream, padding.data(), int(padding.size() * sizeof(int16_t))) != 0 ||
        SDL_AudioStreamFlush(stream) != 0) {
        result = kAudioErrorFormat;
    } else {
        converted.resize(size_t(SDL_AudioStreamAvailable(stream)) / sizeof(int16_t));
        int got = SDL_AudioStreamGet(stream, converted.data(),
                                     int(converted.size() * sizeof(int16_t)));
        if (got < 0) result = kAudioErrorFormat;
        else converted.resize(std::min(size_t(got) / sizeof(int16_t), outFrames * size_t(channels)) /
                              size_t(channels) * size_t(channels));
    }
    SDL_FreeAudioStream(stream);
    // pcm is unchanged up to here, so a failed conversion leaves the caller's sound intact.
    if (result != kAudioOk) return result;
    if (converted.empty()) return kAudioErrorFormat;
    pcm.samples = std::move(converted);
    pcm.rate = rate;
    pcm.channels = channels;
    return kAudioOk;
}

}  // namespace audiolib
