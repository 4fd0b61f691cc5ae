// The sound tests' helpers on Linux: the content generator's encoder makes the tones,
// libvorbisfile decodes them for reference, and SDL's disk driver stands for the device.
#include "tests/sound/sound_fixture.h"

#include <dirent.h>
#include <sys/stat.h>
#include <vorbis/vorbisfile.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string_view>
#include <fstream>
#include <stdexcept>
#include <thread>

#include "content/vorbis_writer.h"

namespace soundtest {

// Provides the sound tests on Linux with input, expected output and captured output. A test
// encodes a tone, decodes the same bytes to learn which PCM to expect, and compares that with what
// SDL's disk driver wrote to the file a DiskOutput names. DiskOutput passes its settings through
// the process environment, so it must exist before the code under test opens the audio device. Its
// file and the library listing both live under PrivateTempDir.
std::vector<uint8_t> MakeOgg(int rate, int channels, int frames) {
    std::vector<float> tone(size_t(frames) * size_t(channels));
    for (int i = 0; i < frames; ++i) {
        for (int c = 0; c < channels; ++c) {
            tone[size_t(i) * size_t(channels) + size_t(c)] =
                0.6f * std::sin(2 * 3.14159265f * float(330 + 110 * c) * float(i) / float(rate));
        }
    }
    return content::EncodeVorbis(tone, channels, rate, 0.4f);
}

std::vector<int16_t> DecodeReference(const std::vector<uint8_t>& ogg) {
    // fmemopen takes a non-const buffer, but mode "rb" only reads, so the cast never leads to a
    // write.
    FILE* file = fmemopen(const_cast<uint8_t*>(ogg.data()), ogg.size(), "rb");
    OggVorbis_File vf;
    if (!file || ov_open(file, &vf, nullptr, 0) != 0) throw std::runtime_error("reference decode");
    std::vector<int16_t> pcm;
    char buffer[4096];
    int link = 0;
    long got;
    // ov_read returns a byte count, 0 at the end, or a negative value for a gap in the data, which
    // the loop skips.
    while ((got = ov_read(&vf, buffer, sizeof buffer, 0, 2, 1, &link)) != 0) {
        if (got < 0) continue;
        const auto* values = reinterpret_cast<const int16_t*>(buffer);
        pcm.insert(pcm.end(), values, values + got / 2);
    }
    ov_clear(&vf);  // closes the file
    return pcm;
}

DiskOutput::DiskOutput() {
    // Numbers the files, so a second DiskOutput in the same program never reads the output of the
    // first.
    static int count = 0;
    path = PrivateTempDir() + "/disk-" + std::to_string(++count) + ".raw";
    std::remove(path.c_str());
    setenv("SDL_AUDIODRIVER", "disk", 1);
    setenv("SDL_DISKAUDIOFILE", path.c_str(), 1);
    setenv("SDL_DISKAUDIODELAY", "1", 1);  // about twenty times faster than real time
}

DiskOutput::~DiskOutput() { std::remove(path.c_str()); }

std::vector<int16_t> DiskOutput::Read() const {
    std::ifstream in(path, std::ios::binary);
    std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // Rounds down to whole values: 5 bytes give 2, and an odd last byte is dropped.
    std::vector<int16_t> pcm(bytes.size() / 2);
    std::memcpy(pcm.data(), bytes.data(), pcm.size() * 2);
    return pcm;
}

size_t DiskOutput::Bytes() const { return FileSize(path); }

size_t FileSize(const std::string& path) {
    struct stat st {};
    return stat(path.c_str(), &st) == 0 ? size_t(st.st_size) : 0;
}

std::string PrivateTempDir() {
    static const std::string dir = [] {
        const char* base = std::getenv("TMPDIR");
        std::string pattern = std::string(base && *base ? base : "/tmp") + "/sound-XXXXXX";
        // mkdtemp replaces the X's in place, so from here on pattern is the real directory name.
        if (!mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp");
        setenv("TMPDIR", pattern.c_str(), 1);
        return pattern;
    }();
    return dir;
}

std::vector<std::string> LibraryFiles() {
    std::vector<std::string> names;
    DIR* dir = opendir(PrivateTempDir().c_str());
    if (!dir) return names;
    while (dirent* entry = readdir(dir)) {
        if (std::string_view(entry->d_name).starts_with("bas")) names.push_back(entry->d_name);
    }
    closedir(dir);
    return names;
}

}  // namespace soundtest
