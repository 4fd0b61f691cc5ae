// Decodes an Ogg Vorbis stream held in memory through vorbisfile, as the audio library does.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <vector>

#include <vorbis/vorbisfile.h>

namespace probe {

// A seekable stream, so that vorbisfile can read the length from the last page.
struct MemoryFile {
    // Not owned; the vector must outlive the stream.
    const std::vector<uint8_t>* bytes;
    size_t pos = 0;
};

inline size_t ReadMem(void* ptr, size_t size, size_t n, void* source) {
    auto* f = static_cast<MemoryFile*>(source);
    size_t want = size * n, left = f->bytes->size() - f->pos, got = std::min(want, left);
    std::memcpy(ptr, f->bytes->data() + f->pos, got);
    f->pos += got;
    // Returns whole items, as `fread` does, and avoids dividing by a zero size.
    return size ? got / size : 0;
}

inline int SeekMem(void* source, ogg_int64_t offset, int whence) {
    auto* f = static_cast<MemoryFile*>(source);
    const int64_t base = whence == SEEK_SET ? 0 : whence == SEEK_CUR ? int64_t(f->pos) : int64_t(f->bytes->size());
    const int64_t to = base + offset;
    // The end itself is a valid position, needed for finding the length; a refused seek leaves
    // `pos` alone.
    if (to < 0 || to > int64_t(f->bytes->size())) return -1;
    f->pos = size_t(to);
    return 0;
}

inline long TellMem(void* source) { return long(static_cast<MemoryFile*>(source)->pos); }

struct DecodedAudio {
    int channels = 0;
    long rate = 0;
    int64_t totalFrames = 0;
    std::vector<float> samples;  // interleaved
};

// Samples are appended, so pass a fresh `out`. On failure it may already hold part of the stream.
inline bool DecodeVorbis(const std::vector<uint8_t>& bytes, DecodedAudio* out) {
    MemoryFile file{&bytes};
    // No close callback, since `file` is a local with nothing to release.
    ov_callbacks callbacks{ReadMem, SeekMem, nullptr, TellMem};
    OggVorbis_File vf;
    if (ov_open_callbacks(&file, &vf, nullptr, 0, callbacks) != 0) return false;
    vorbis_info* info = ov_info(&vf, -1);
    out->channels = info->channels, out->rate = info->rate;
    out->totalFrames = ov_pcm_total(&vf, -1);  // from the last page's granule position
    int section = 0;
    for (;;) {
        float** pcm = nullptr;
        long n = ov_read_float(&vf, &pcm, 4096, &section);
        // Gaps and corrupt data also come back as negative values, so one damaged spot fails the
        // whole decode.
        if (n < 0) {
            ov_clear(&vf);
            return false;
        }
        if (n == 0) break;
        // n counts frames, and vorbisfile keeps each channel in its own array: two stereo frames
        // become L0 R0 L1 R1.
        for (long i = 0; i < n; ++i)
            for (int c = 0; c < out->channels; ++c) out->samples.push_back(pcm[c][i]);
    }
    ov_clear(&vf);
    return true;
}

}  // namespace probe
