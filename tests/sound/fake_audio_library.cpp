// A stand-in for the audio library that records every call, for the tests of the loader
// and the sound system. Built twice: complete, and without BASS_Stop.
#include <dlfcn.h>
#include <unistd.h>
#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "sound/audiolib/audio_api.h"

#define FAKE_EXPORT extern "C" __attribute__((visibility("default")))

namespace {

// Configured and observed through the environment, so the test needs no symbol of this
// copy before the loader has finished with it: FAKE_AUDIO_LOG names the file each call is
// appended to; FAKE_AUDIO_INIT, FAKE_AUDIO_ERROR, FAKE_AUDIO_VOLUME and FAKE_AUDIO_ACTIVE
// give what BASS_Init, BASS_ErrorGetCode, BASS_GetVolume and BASS_ChannelIsActive return.
long long Setting(const char* name, long long fallback) {
    const char* text = std::getenv(name);
    return text ? std::atoll(text) : fallback;
}

void Note(const std::string& call) {
    const char* path = std::getenv("FAKE_AUDIO_LOG");
    if (!path) return;
    if (FILE* log = std::fopen(path, "a")) {
        std::fputs((call + ";").c_str(), log);
        std::fclose(log);
    }
}

std::string Join(std::initializer_list<long long> values) {
    std::string text;
    for (long long v : values) text += (text.empty() ? "" : ",") + std::to_string(v);
    return text;
}

// Records where this copy was loaded from and that file's permission bits, while loading.
__attribute__((constructor)) void RecordLoad() {
    Dl_info info{};
    if (!dladdr(reinterpret_cast<void*>(&RecordLoad), &info) || !info.dli_fname) return;
    struct stat st {};
    char mode[8] = "-";
    if (stat(info.dli_fname, &st) == 0) std::snprintf(mode, sizeof mode, "%o", unsigned(st.st_mode & 0777));
    // A file opened through /proc/self/fd names what it links to: a memory file shows as
    // "/memfd:name (deleted)".
    char target[4096];
    ssize_t n = readlink(info.dli_fname, target, sizeof target - 1);
    std::string from = n > 0 ? std::string(target, size_t(n)) : std::string(info.dli_fname);
    Note("Loaded(" + from + "," + mode + ")");
}

}  // namespace

FAKE_EXPORT int32_t BASS_Init(int32_t device, uint32_t freq, uint32_t flags, void*, const void* classId) {
    Note("Init(" + Join({device, freq, flags}) + (classId ? ",class)" : ")"));
    return int32_t(Setting("FAKE_AUDIO_INIT", 1));
}
FAKE_EXPORT int32_t BASS_ErrorGetCode() {
    Note("ErrorGetCode()");
    return int32_t(Setting("FAKE_AUDIO_ERROR", 0));
}
FAKE_EXPORT int32_t BASS_Start() {
    Note("Start()");
    return 1;
}
FAKE_EXPORT int32_t BASS_GetVolume() {
    Note("GetVolume()");
    return int32_t(Setting("FAKE_AUDIO_VOLUME", 80));
}
FAKE_EXPORT int32_t BASS_SetVolume(uint32_t volume) {
    Note("SetVolume(" + Join({volume}) + ")");
    return 1;
}
FAKE_EXPORT int32_t BASS_Set3DFactors(float distance, float rollOff, float doppler) {
    Note("Set3DFactors(" + Join({(long long)distance, (long long)rollOff, (long long)doppler}) + ")");
    return 1;
}
FAKE_EXPORT void BASS_Apply3D() { Note("Apply3D()"); }
// Handle 7 for any non-empty data, 0 for none.
FAKE_EXPORT uint32_t BASS_SampleLoad(int32_t fromMemory, const void*, uint32_t offset, uint32_t length,
                                     uint32_t maxPlaybacks, uint32_t flags) {
    Note("SampleLoad(" + Join({fromMemory, offset, length, maxPlaybacks, flags}) + ")");
    return length ? 7 : 0;
}
FAKE_EXPORT uint32_t BASS_ChannelIsActive(uint32_t channel) {
    Note("ChannelIsActive(" + Join({channel}) + ")");
    return uint32_t(Setting("FAKE_AUDIO_ACTIVE", 0));
}
FAKE_EXPORT uint32_t BASS_SampleGetChannel(uint32_t sample, int32_t onlyNew) {
    Note("SampleGetChannel(" + Join({sample, onlyNew}) + ")");
    return sample * 11;
}
FAKE_EXPORT int32_t BASS_ChannelPlay(uint32_t channel, int32_t restart) {
    Note("ChannelPlay(" + Join({channel, restart}) + ")");
    return 1;
}
FAKE_EXPORT int32_t BASS_ChannelSetFlags(uint32_t handle, uint32_t flags) {
    Note("ChannelSetFlags(" + Join({handle, flags}) + ")");
    return 1;
}
FAKE_EXPORT int32_t BASS_SampleStop(uint32_t sample) {
    Note("SampleStop(" + Join({sample}) + ")");
    return 1;
}
FAKE_EXPORT int32_t BASS_SampleFree(uint32_t sample) {
    Note("SampleFree(" + Join({sample}) + ")");
    return 1;
}
#ifndef FAKE_WITHOUT_STOP
FAKE_EXPORT int32_t BASS_Stop() {
    Note("Stop()");
    return 1;
}
#endif
FAKE_EXPORT int32_t BASS_Free() {
    Note("Free()");
    return 1;
}
