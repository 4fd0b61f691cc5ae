// The sound tests' helpers on Linux: libvorbisenc makes the tones, libvorbisfile decodes
// them for reference, and SDL's disk driver stands for the device.
#include "tests/sound/sound_fixture.h"

#include <dirent.h>
#include <sys/stat.h>
#include <vorbis/vorbisenc.h>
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

namespace soundtest {

namespace {

void AppendPage(const ogg_page& page, std::vector<uint8_t>& out) {
    out.insert(out.end(), page.header, page.header + page.header_len);
    out.insert(out.end(), page.body, page.body + page.body_len);
}

}  // namespace

std::vector<uint8_t> MakeOgg(int rate, int channels, int frames) {
    vorbis_info info;
    vorbis_info_init(&info);
    if (vorbis_encode_init_vbr(&info, channels, rate, 0.4f) != 0) throw std::runtime_error("vorbisenc");
    vorbis_comment comment;
    vorbis_comment_init(&comment);
    vorbis_dsp_state dsp;
    vorbis_analysis_init(&dsp, &info);
    vorbis_block block;
    vorbis_block_init(&dsp, &block);
    ogg_stream_state stream;
    ogg_stream_init(&stream, 1);

    std::vector<uint8_t> out;
    ogg_packet id, comments, codebooks;
    vorbis_analysis_headerout(&dsp, &comment, &id, &comments, &codebooks);
    ogg_stream_packetin(&stream, &id);
    ogg_stream_packetin(&stream, &comments);
    ogg_stream_packetin(&stream, &codebooks);
    ogg_page page;
    while (ogg_stream_flush(&stream, &page)) AppendPage(page, out);

    float** buffer = vorbis_analysis_buffer(&dsp, frames);
    for (int c = 0; c < channels; ++c) {
        for (int i = 0; i < frames; ++i) {
            buffer[c][i] = 0.6f * std::sin(2 * 3.14159265f * float(330 + 110 * c) * float(i) / float(rate));
        }
    }
    vorbis_analysis_wrote(&dsp, frames);
    vorbis_analysis_wrote(&dsp, 0);
    while (vorbis_analysis_blockout(&dsp, &block) == 1) {
        vorbis_analysis(&block, nullptr);
        vorbis_bitrate_addblock(&block);
        ogg_packet packet;
        while (vorbis_bitrate_flushpacket(&dsp, &packet)) {
            ogg_stream_packetin(&stream, &packet);
            while (ogg_stream_pageout(&stream, &page)) AppendPage(page, out);
        }
    }
    while (ogg_stream_flush(&stream, &page)) AppendPage(page, out);
    ogg_stream_clear(&stream);
    vorbis_block_clear(&block);
    vorbis_dsp_clear(&dsp);
    vorbis_comment_clear(&comment);
    vorbis_info_clear(&info);
    return out;
}

std::vector<int16_t> DecodeReference(const std::vector<uint8_t>& ogg) {
    FILE* file = fmemopen(const_cast<uint8_t*>(ogg.data()), ogg.size(), "rb");
    OggVorbis_File vf;
    if (!file || ov_open(file, &vf, nullptr, 0) != 0) throw std::runtime_error("reference decode");
    std::vector<int16_t> pcm;
    char buffer[4096];
    int link = 0;
    long got;
    while ((got = ov_read(&vf, buffer, sizeof buffer, 0, 2, 1, &link)) != 0) {
        if (got < 0) continue;
        const auto* values = reinterpret_cast<const int16_t*>(buffer);
        pcm.insert(pcm.end(), values, values + got / 2);
    }
    ov_clear(&vf);  // closes the file
    return pcm;
}

DiskOutput::DiskOutput() {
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
