// The sound tests' helpers on Windows. There is no Vorbis encoder for this build, so the
// tones are fixtures made by the Linux helper; stb_vorbis decodes them whole for reference;
// and the device's output is what the ALSA file device under wine writes (the test's HOME
// holds an .asoundrc that sends the default device to the file TV_PCM_FILE names).
#include <windows.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <stdexcept>

#include "tests/sound/sound_fixture.h"

#define STB_VORBIS_NO_STDIO
#define STB_VORBIS_NO_PUSHDATA_API
#include <stb/stb_vorbis.h>

namespace soundtest {

namespace {

std::string ReadWhole(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// A path of the Linux side, as this side opens it.
std::string FromLinux(const char* path) { return std::string("Z:") + path; }

}  // namespace

std::vector<uint8_t> MakeOgg(int rate, int channels, int frames) {
    const std::string name = std::string(TV_SOURCE_DIR) + "/tests/fixtures/sound/tone-" + std::to_string(rate) + "-" +
                             std::to_string(channels) + "-" + std::to_string(frames) + ".ogg";
    const std::string bytes = ReadWhole(FromLinux(name.c_str()));
    if (bytes.empty()) throw std::runtime_error("no fixture " + name);
    return {bytes.begin(), bytes.end()};
}

std::vector<int16_t> DecodeReference(const std::vector<uint8_t>& ogg) {
    int channels = 0, rate = 0;
    short* pcm = nullptr;
    const int frames = stb_vorbis_decode_memory(ogg.data(), int(ogg.size()), &channels, &rate, &pcm);
    if (frames < 0 || !pcm) throw std::runtime_error("reference decode");
    std::vector<int16_t> out(pcm, pcm + size_t(frames) * size_t(channels));
    std::free(pcm);
    return out;
}

DiskOutput::DiskOutput() {
    const char* file = std::getenv("TV_PCM_FILE");
    if (!file) throw std::runtime_error("TV_PCM_FILE is not set");
    path = FromLinux(file);
}

DiskOutput::~DiskOutput() = default;

std::vector<int16_t> DiskOutput::Read() const {
    const std::string bytes = ReadWhole(path);
    std::vector<int16_t> pcm(bytes.size() / 2);
    std::memcpy(pcm.data(), bytes.data(), pcm.size() * 2);
    return pcm;
}

size_t DiskOutput::Bytes() const { return FileSize(path); }

size_t FileSize(const std::string& path) {
    WIN32_FILE_ATTRIBUTE_DATA data;
    if (!GetFileAttributesExA(path.c_str(), GetFileExInfoStandard, &data)) return 0;
    return size_t(uint64_t(data.nFileSizeHigh) << 32 | data.nFileSizeLow);
}

// A folder of this program's own inside the system's temporary folder, made the temporary
// folder of the process, so that counting the loader's files is not disturbed by other
// programs running beside it. A new wine server hands out the same process numbers again,
// so what an earlier run with this number left (a failed test's) is removed first.
std::string PrivateTempDir() {
    static const std::string dir = [] {
        char folder[MAX_PATH + 1];
        const DWORD length = GetTempPathA(sizeof folder, folder);
        if (length == 0 || length > MAX_PATH) throw std::runtime_error("GetTempPath");
        const std::string made = std::string(folder) + "sound-" + std::to_string(GetCurrentProcessId());
        CreateDirectoryA(made.c_str(), nullptr);
        WIN32_FIND_DATAA found;
        HANDLE search = FindFirstFileA((made + "\\*").c_str(), &found);
        if (search != INVALID_HANDLE_VALUE) {
            do {
                if (!(found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) DeleteFileA((made + "\\" + found.cFileName).c_str());
            } while (FindNextFileA(search, &found));
            FindClose(search);
        }
        SetEnvironmentVariableA("TMP", made.c_str());
        SetEnvironmentVariableA("TEMP", made.c_str());
        return made;
    }();
    return dir;
}

std::vector<std::string> LibraryFiles() {
    std::vector<std::string> names;
    WIN32_FIND_DATAA found;
    HANDLE search = FindFirstFileA((PrivateTempDir() + "\\bas*.tmp").c_str(), &found);
    if (search == INVALID_HANDLE_VALUE) return names;
    do names.push_back(found.cFileName);
    while (FindNextFileA(search, &found));
    FindClose(search);
    return names;
}

}  // namespace soundtest
