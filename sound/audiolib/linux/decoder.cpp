// The codec of the Linux build: libvorbisfile over the bytes in memory, and SDL's converter
// where the source's rate or channels differ from the output's.
#include <SDL.h>
#include <vorbis/vorbisfile.h>

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "sound/audiolib/audiolib.h"

namespace audiolib {

struct Decoder {
    struct {
        std::span<const uint8_t> data;
        size_t position = 0;
    } reader;
    OggVorbis_File file;
    bool fileOpen = false;
    SDL_AudioStream* converter = nullptr;  // null when the source has the output's format
};

namespace {

// vorbisfile reads the stream through these; every read and seek stays inside the span.
size_t ReadMemory(void* buffer, size_t size, size_t count, void* source) {
    auto& reader = static_cast<Decoder*>(source)->reader;
    if (size == 0 || count == 0) return 0;
    size_t left = reader.data.size() - reader.position;
    size_t items = std::min(count, left / size);
    if (items == 0) return 0;  // an empty stream has no data pointer to copy from
    std::memcpy(buffer, reader.data.data() + reader.position, items * size);
    reader.position += items * size;
    return items;
}

int SeekMemory(void* source, ogg_int64_t offset, int whence) {
    auto& reader = static_cast<Decoder*>(source)->reader;
    const auto size = ogg_int64_t(reader.data.size());
    ogg_int64_t base = 0;
    if (whence == SEEK_CUR) base = ogg_int64_t(reader.position);
    else if (whence == SEEK_END) base = size;
    else if (whence != SEEK_SET) return -1;
    if (offset < -base || offset > size - base) return -1;
    reader.position = size_t(base + offset);
    return 0;
}

long TellMemory(void* source) { return long(static_cast<Decoder*>(source)->reader.position); }

const ov_callbacks kMemoryCallbacks = {ReadMemory, SeekMemory, nullptr, TellMemory};

// Bytes of the source decoded per refill: small enough to keep the mixing thread's work
// per call short, large enough to keep the calls few.
constexpr size_t kDecodeBytes = 16384;

bool OpenFile(Decoder& decoder) {
    decoder.reader.position = 0;
    decoder.fileOpen = ov_open_callbacks(&decoder, &decoder.file, nullptr, 0, kMemoryCallbacks) == 0;
    return decoder.fileOpen;
}

}  // namespace

void DecoderDeleter::operator()(Decoder* decoder) const {
    if (decoder->fileOpen) ov_clear(&decoder->file);
    if (decoder->converter) SDL_FreeAudioStream(decoder->converter);
    delete decoder;
}

int64_t OpenDecoder(OggStream& stream) {
    stream.decoder.reset(new Decoder);
    Decoder& decoder = *stream.decoder;
    decoder.reader.data = stream.bytes;
    if (!OpenFile(decoder)) return 0;
    const vorbis_info* info = ov_info(&decoder.file, -1);
    if (!info) return 0;
    stream.sourceRate = int32_t(info->rate);
    stream.sourceChannels = info->channels;
    return ov_pcm_total(&decoder.file, -1);
}

bool StartConversion(OggStream& stream) {
    if (stream.sourceRate == stream.rate && stream.sourceChannels == stream.channels) return true;
    stream.decoder->converter = SDL_NewAudioStream(AUDIO_S16SYS, Uint8(stream.sourceChannels), stream.sourceRate,
                                                   AUDIO_S16SYS, Uint8(stream.channels), stream.rate);
    return stream.decoder->converter != nullptr;
}

bool RefillDecoder(OggStream& stream) {
    if (stream.sourceEnded) return false;
    Decoder& decoder = *stream.decoder;
    char buffer[kDecodeBytes];
    const int bigEndian = SDL_BYTEORDER == SDL_BIG_ENDIAN ? 1 : 0;
    long got = 0;
    for (;;) {
        int link = 0;
        got = ov_read(&decoder.file, buffer, sizeof buffer, bigEndian, 2, 1, &link);
        if (got == OV_HOLE) continue;  // a gap in the data: carry on after it
        // A chained stream may change format; such a link and all after it are left out.
        if (got > 0) {
            const vorbis_info* now = ov_info(&decoder.file, link);
            if (now->rate != stream.sourceRate || now->channels != stream.sourceChannels) got = 0;
        }
        break;
    }
    const size_t bytes = got > 0 ? size_t(got) / sizeof(int16_t) * sizeof(int16_t) : 0;
    if (!decoder.converter) {
        stream.ready.assign(reinterpret_cast<const int16_t*>(buffer),
                            reinterpret_cast<const int16_t*>(buffer + bytes));
        if (got <= 0) stream.sourceEnded = true;
        return !stream.ready.empty();
    }
    if (bytes > 0) {
        SDL_AudioStreamPut(decoder.converter, buffer, int(bytes));
    } else {
        // The converter holds back its last stretch even when flushed: push silence after
        // the sound; the known length cuts it off again.
        std::vector<int16_t> padding((size_t(stream.sourceRate) / 4 + 4096) * size_t(stream.sourceChannels), 0);
        SDL_AudioStreamPut(decoder.converter, padding.data(), int(padding.size() * sizeof(int16_t)));
        SDL_AudioStreamFlush(decoder.converter);
        stream.sourceEnded = true;
    }
    stream.ready.resize(size_t(SDL_AudioStreamAvailable(decoder.converter)) / sizeof(int16_t));
    const int out = SDL_AudioStreamGet(decoder.converter, stream.ready.data(), int(stream.ready.size() * sizeof(int16_t)));
    stream.ready.resize(out > 0 ? size_t(out) / sizeof(int16_t) : 0);
    // A converter may need more input before it gives anything; that is not the end.
    return !stream.ready.empty() || !stream.sourceEnded;
}

void RestartDecoder(OggStream& stream) {
    // Opening again costs a header parse once per play-through and is sample-exact.
    Decoder& decoder = *stream.decoder;
    if (decoder.fileOpen) ov_clear(&decoder.file);
    if (decoder.converter) SDL_AudioStreamClear(decoder.converter);
    stream.sourceEnded = !OpenFile(decoder);
}

}  // namespace audiolib
