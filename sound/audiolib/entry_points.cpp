// The exported entry points. Each call takes the library mutex for the state it touches
// and records its result for BASS_ErrorGetCode.
#include <span>

#include "sound/audiolib/audio_api.h"
#include "sound/audiolib/audiolib.h"

#define AUDIO_EXPORT extern "C"

namespace audiolib {

Library gLibrary;

namespace {

// Closes the device if the program unloads the library, or exits, with it still open: the
// mixing thread must not outlive the code it runs. Defined after gLibrary, so it is
// destroyed first.
struct CloseOnUnload {
    ~CloseOnUnload() {
        if (gLibrary.open) BASS_Free();
    }
} gCloseOnUnload;

thread_local int32_t tError = kAudioOk;

// Channel handles are their sample's handle with this bit set: one channel per sample.
constexpr uint32_t kChannelBit = 0x80000000u;

// Sounds longer than this once decoded are refused (the music would be about 26 MB).
constexpr size_t kMaxSampleBytes = size_t(256) << 20;

int32_t Fail(int32_t code) {
    tError = code;
    return 0;
}

int32_t Succeed() {
    tError = kAudioOk;
    return 1;
}

enum class HandleKind { Sample, Channel, Either };

// The live sample a handle names, or null. The caller holds the mutex.
Sample* Find(Library& library, uint32_t handle, HandleKind kind) {
    const bool isChannel = (handle & kChannelBit) != 0;
    if ((kind == HandleKind::Sample && isChannel) || (kind == HandleKind::Channel && !isChannel)) {
        return nullptr;
    }
    const uint32_t id = handle & ~kChannelBit;
    for (auto& sample : library.samples) {
        if (sample->handle == id) return sample.get();
    }
    return nullptr;
}

// Looks a handle up and runs `action` on its sample under the mutex.
template <class Action>
int32_t WithSample(uint32_t handle, HandleKind kind, Action action) {
    std::lock_guard lock(gLibrary.mutex);
    if (!gLibrary.open) return Fail(kAudioErrorInit);
    Sample* sample = Find(gLibrary, handle, kind);
    if (!sample) return Fail(kAudioErrorHandle);
    action(*sample);
    return Succeed();
}

}  // namespace

}  // namespace audiolib

using namespace audiolib;

// ---------------------------------------------------------------------------- device
AUDIO_EXPORT int32_t BASS_Init(int32_t device, uint32_t freq, uint32_t flags, void*, const void*) {
    {
        std::lock_guard lock(gLibrary.mutex);
        if (gLibrary.open) return Fail(kAudioErrorAlready);
    }
    if (device != -1 && device != 1) return Fail(kAudioErrorDevice);
    if (freq < 8000 || freq > 192000) return Fail(kAudioErrorParameter);
    QuietAlsa();
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        RestoreAlsa();
        return Fail(kAudioErrorDriver);
    }

    SDL_AudioSpec want{};
    want.freq = int(freq);
    want.format = AUDIO_S16SYS;
    want.channels = 2;
    want.samples = 1024;
    want.callback = MixAudio;
    want.userdata = &gLibrary;
    SDL_AudioSpec have{};
    // No changes allowed: SDL converts, so the mixer always writes the format asked for.
    SDL_AudioDeviceID id = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
    if (id == 0) {
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        RestoreAlsa();
        return Fail(kAudioErrorDriver);
    }
    std::lock_guard lock(gLibrary.mutex);  // the device opens paused: no mixing yet
    gLibrary.device = id;
    gLibrary.open = true;
    gLibrary.with3D = (flags & kAudioInit3D) != 0;
    gLibrary.rate = want.freq;
    gLibrary.channels = want.channels;
    gLibrary.volume = 100;
    return Succeed();
}

AUDIO_EXPORT int32_t BASS_ErrorGetCode() { return tError; }

// SDL holds its device lock while it runs MixAudio, which takes our mutex; so SDL device
// calls are made without our mutex, or the two locks could be taken in opposite orders.
namespace {
int32_t PauseOutput(int pause) {
    SDL_AudioDeviceID device = 0;
    {
        std::lock_guard lock(gLibrary.mutex);
        if (!gLibrary.open) return Fail(kAudioErrorInit);
        device = gLibrary.device;
    }
    SDL_PauseAudioDevice(device, pause);
    return Succeed();
}
}  // namespace

AUDIO_EXPORT int32_t BASS_Start() { return PauseOutput(0); }

AUDIO_EXPORT int32_t BASS_Stop() { return PauseOutput(1); }

AUDIO_EXPORT int32_t BASS_Free() {
    SDL_AudioDeviceID id = 0;
    {
        std::lock_guard lock(gLibrary.mutex);
        if (!gLibrary.open) return Fail(kAudioErrorInit);
        id = gLibrary.device;
        gLibrary.device = 0;
        gLibrary.open = false;
    }
    SDL_CloseAudioDevice(id);  // waits for the mixing thread
    {
        std::lock_guard lock(gLibrary.mutex);
        gLibrary.samples.clear();
    }
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    RestoreAlsa();
    return Succeed();
}

// ---------------------------------------------------------------------------- volume
AUDIO_EXPORT int32_t BASS_GetVolume() {
    std::lock_guard lock(gLibrary.mutex);
    if (!gLibrary.open) {
        Fail(kAudioErrorInit);
        return -1;
    }
    Succeed();
    return gLibrary.volume;
}

AUDIO_EXPORT int32_t BASS_SetVolume(uint32_t volume) {
    std::lock_guard lock(gLibrary.mutex);
    if (!gLibrary.open) return Fail(kAudioErrorInit);
    if (volume > 100) return Fail(kAudioErrorParameter);
    gLibrary.volume = int32_t(volume);
    return Succeed();
}

// ---------------------------------------------------------------------------- 3D
AUDIO_EXPORT int32_t BASS_Set3DFactors(float distance, float rollOff, float doppler) {
    std::lock_guard lock(gLibrary.mutex);
    if (!gLibrary.open) return Fail(kAudioErrorInit);
    if (!gLibrary.with3D) return Fail(kAudioErrorNo3D);
    gLibrary.distance = distance;
    gLibrary.rollOff = rollOff;
    gLibrary.doppler = doppler;
    return Succeed();
}

AUDIO_EXPORT void BASS_Apply3D() {
    std::lock_guard lock(gLibrary.mutex);
    if (!gLibrary.open) Fail(kAudioErrorInit);
    else if (!gLibrary.with3D) Fail(kAudioErrorNo3D);
    else Succeed();
}

// ---------------------------------------------------------------------------- samples
AUDIO_EXPORT uint32_t BASS_SampleLoad(int32_t fromMemory, const void* data, uint32_t offset,
                                      uint32_t length, uint32_t maxPlaybacks, uint32_t flags) {
    if (!fromMemory || !data || maxPlaybacks == 0) return uint32_t(Fail(kAudioErrorParameter));
    int32_t rate = 0, channels = 0;
    {
        std::lock_guard lock(gLibrary.mutex);
        if (!gLibrary.open) return uint32_t(Fail(kAudioErrorInit));
        rate = gLibrary.rate;
        channels = gLibrary.channels;
    }
    // Opening parses headers and decodes a first piece: done without the mutex so the
    // output keeps playing.
    std::span<const uint8_t> bytes(static_cast<const uint8_t*>(data) + offset, length);
    auto sample = std::make_unique<Sample>();
    const int32_t code = OpenOggStream(bytes, rate, channels, kMaxSampleBytes, sample->stream);
    if (code != kAudioOk) return uint32_t(Fail(code));
    sample->frames = sample->stream->frames;
    sample->loop = (flags & kAudioSampleLoop) != 0;
    std::lock_guard lock(gLibrary.mutex);
    if (!gLibrary.open || gLibrary.rate != rate) return uint32_t(Fail(kAudioErrorInit));
    if (gLibrary.nextHandle >= kChannelBit) return uint32_t(Fail(kAudioErrorMemory));
    sample->handle = gLibrary.nextHandle++;
    gLibrary.samples.push_back(std::move(sample));
    Succeed();
    return gLibrary.samples.back()->handle;
}

AUDIO_EXPORT int32_t BASS_SampleStop(uint32_t sample) {
    return WithSample(sample, HandleKind::Sample, [](Sample& s) {
        s.playing = false;
        s.position = 0;
    });
}

AUDIO_EXPORT int32_t BASS_SampleFree(uint32_t sample) {
    std::lock_guard lock(gLibrary.mutex);
    if (!gLibrary.open) return Fail(kAudioErrorInit);
    auto& samples = gLibrary.samples;
    for (auto it = samples.begin(); it != samples.end(); ++it) {
        if (((*it)->handle) == sample) {
            samples.erase(it);
            return Succeed();
        }
    }
    return Fail(kAudioErrorHandle);
}

// ---------------------------------------------------------------------------- channels
AUDIO_EXPORT uint32_t BASS_SampleGetChannel(uint32_t sample, int32_t onlyNew) {
    uint32_t channel = 0;
    int32_t code = kAudioOk;
    WithSample(sample, HandleKind::Sample, [&](Sample& s) {
        if (onlyNew && s.playing) code = kAudioErrorNoChannel;
        else channel = s.handle | kChannelBit;
    });
    if (code != kAudioOk) return uint32_t(Fail(code));
    return channel;
}

AUDIO_EXPORT uint32_t BASS_ChannelIsActive(uint32_t channel) {
    bool playing = false;
    WithSample(channel, HandleKind::Channel, [&](Sample& s) { playing = s.playing; });
    return playing ? kAudioPlaying : kAudioStopped;
}

AUDIO_EXPORT int32_t BASS_ChannelPlay(uint32_t channel, int32_t restart) {
    return WithSample(channel, HandleKind::Channel, [&](Sample& s) {
        if (restart) s.position = 0;
        s.playing = true;
    });
}

AUDIO_EXPORT int32_t BASS_ChannelSetFlags(uint32_t handle, uint32_t flags) {
    return WithSample(handle, HandleKind::Either,
                      [&](Sample& s) { s.loop = (flags & kAudioSampleLoop) != 0; });
}
