#include <vorbis/vorbisfile.h>

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "sound/audiolib/audio_api.h"
#include "sound/audiolib/audiolib.h"

namespace audiolib {

namespace {

// vorbisfile reads the stream through these; every read and seek stays inside the span.
size_t ReadMemory(void* buffer, size_t size, size_t count, void* source) {
    auto* reader = static_cast<MemoryReader*>(source);
    if (size == 0 || count == 0) return 0;
    size_t left = reader->data.size() - reader->position;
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
    if (offset < -base || offset > size - base) return -1;
    reader->position = size_t(base + offset);
    return 0;
}

long TellMemory(void* source) { return long(static_cast<MemoryReader*>(source)->position); }

const ov_callbacks kMemoryCallbacks = {ReadMemory, SeekMemory, nullptr, TellMemory};

// Frames of the source decoded per refill: small enough to keep the mixing thread's work
// per call short, large enough to keep the calls few.
constexpr size_t kDecodeBytes = 16384;

bool OpenFile(OggStream& stream) {
    stream.reader.position = 0;
    stream.fileOpen = ov_open_callbacks(&stream.reader, &stream.file, nullptr, 0, kMemoryCallbacks) == 0;
    return stream.fileOpen;
}

// Decodes the next piece of the source into the stream's ready frames, through the
// converter when the formats differ. Returns false once nothing more will come.
bool Refill(OggStream& stream) {
    if (stream.sourceEnded) return false;
    char buffer[kDecodeBytes];
    const int bigEndian = SDL_BYTEORDER == SDL_BIG_ENDIAN ? 1 : 0;
    long got = 0;
    for (;;) {
        int link = 0;
        got = ov_read(&stream.file, buffer, sizeof buffer, bigEndian, 2, 1, &link);
        if (got == OV_HOLE) continue;  // a gap in the data: carry on after it
        // A chained stream may change format; such a link and all after it are left out.
        if (got > 0) {
            const vorbis_info* now = ov_info(&stream.file, link);
            if (now->rate != stream.sourceRate || now->channels != stream.sourceChannels) got = 0;
        }
        break;
    }
    const size_t bytes = got > 0 ? size_t(got) / sizeof(int16_t) * sizeof(int16_t) : 0;
    if (!stream.converter) {
        stream.ready.assign(reinterpret_cast<const int16_t*>(buffer),
                            reinterpret_cast<const int16_t*>(buffer + bytes));
        stream.readyAt = 0;
        if (got <= 0) stream.sourceEnded = true;
        return !stream.ready.empty();
    }
    if (bytes > 0) {
        SDL_AudioStreamPut(stream.converter, buffer, int(bytes));
    } else {
        // The converter holds back its last stretch even when flushed: push silence after
        // the sound; the known length cuts it off again.
        std::vector<int16_t> padding((size_t(stream.sourceRate) / 4 + 4096) * size_t(stream.sourceChannels), 0);
        SDL_AudioStreamPut(stream.converter, padding.data(), int(padding.size() * sizeof(int16_t)));
        SDL_AudioStreamFlush(stream.converter);
        stream.sourceEnded = true;
    }
    stream.ready.resize(size_t(SDL_AudioStreamAvailable(stream.converter)) / sizeof(int16_t));
    const int out = SDL_AudioStreamGet(stream.converter, stream.ready.data(), int(stream.ready.size() * sizeof(int16_t)));
    stream.ready.resize(out > 0 ? size_t(out) / sizeof(int16_t) : 0);
    stream.readyAt = 0;
    // A converter may need more input before it gives anything; that is not the end.
    return !stream.ready.empty() || !stream.sourceEnded;
}

}  // namespace

OggStream::~OggStream() {
    if (fileOpen) ov_clear(&file);
    if (converter) SDL_FreeAudioStream(converter);
}

int32_t OpenOggStream(std::span<const uint8_t> data, int32_t rate, int32_t channels, size_t maxBytes,
                      std::unique_ptr<OggStream>& out) {
    auto stream = std::make_unique<OggStream>();
    stream->bytes.assign(data.begin(), data.end());
    stream->reader.data = stream->bytes;
    if (!OpenFile(*stream)) return kAudioErrorFileForm;
    const vorbis_info* info = ov_info(&stream->file, -1);
    const ogg_int64_t sourceFrames = ov_pcm_total(&stream->file, -1);
    if (!info || sourceFrames <= 0) return kAudioErrorFileForm;
    stream->sourceRate = int32_t(info->rate);
    stream->sourceChannels = info->channels;
    if (stream->sourceRate <= 0 || stream->sourceChannels <= 0) return kAudioErrorFileForm;
    const double frames = double(sourceFrames) * rate / stream->sourceRate;
    if (frames * channels * sizeof(int16_t) > double(maxBytes)) return kAudioErrorMemory;
    stream->frames = size_t(frames + 0.5);
    stream->channels = channels;
    if (stream->sourceRate != rate || stream->sourceChannels != channels) {
        if (stream->sourceChannels > 8) return kAudioErrorFormat;
        stream->converter = SDL_NewAudioStream(AUDIO_S16SYS, Uint8(stream->sourceChannels), stream->sourceRate,
                                               AUDIO_S16SYS, Uint8(channels), rate);
        if (!stream->converter) return kAudioErrorFormat;
    }
    // The first piece proves that the audio decodes at all.
    while (stream->ready.empty()) {
        if (!Refill(*stream)) return kAudioErrorFileForm;
    }
    out = std::move(stream);
    return kAudioOk;
}

void RewindOggStream(OggStream& stream) {
    // Opening again costs a header parse once per play-through and is sample-exact.
    if (stream.fileOpen) ov_clear(&stream.file);
    if (stream.converter) SDL_AudioStreamClear(stream.converter);
    stream.ready.clear();
    stream.readyAt = 0;
    stream.sourceEnded = !OpenFile(stream);
    stream.position = 0;
}

size_t ReadOggStream(OggStream& stream, const int16_t** frames, size_t wanted) {
    while (stream.readyAt >= stream.ready.size()) {
        if (!Refill(stream)) return 0;
    }
    const size_t channels = size_t(stream.channels);
    const size_t available = (stream.ready.size() - stream.readyAt) / channels;
    const size_t n = std::min({wanted, available, stream.frames - std::min(stream.frames, stream.position)});
    *frames = stream.ready.data() + stream.readyAt;
    stream.readyAt += n * channels;
    stream.position += n;
    return n;
}

}  // namespace audiolib
