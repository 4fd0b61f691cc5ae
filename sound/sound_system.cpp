/*
 * Keeps the one shared sound state and drives the audio library through function pointers held in
 * it. Opening the device comes first, since it loads the library that fills those pointers;
 * loading a sample then yields the index that playing takes. The pointers are null while no
 * library is loaded, so loading a sample and setting the volume check theirs before the call.
 */
#include <algorithm>

#include "os/os.h"
#include "sound/sound.h"

SoundSystem gSoundSystem;

void OpenSoundDevice(void* window) {
    SoundSystem& sound = gSoundSystem;
    if (!LoadAudioLibrary()) {
        sound.enabled = 0;
        return;
    }
    const AudioLibrary& api = sound.api;
    if (api.init(1, 44100, kAudioInit3D, window, nullptr)) {
        api.start();
        // The clamp makes the library's value fit a byte; closing puts this volume back.
        sound.savedVolume = uint8_t(std::clamp(api.getVolume(), 0, 100));
        if (sound.enabled) api.setVolume(sound.volume);
    } else if (api.errorGetCode() == kAudioErrorNo3D) {
        sound.use3D = 0;  // the device stays closed; later calls fail harmlessly
    } else {
        sound.enabled = 0;
    }
    api.set3DFactors(-1.0f, 1.0f, -1.0f);
    api.apply3D();
}

int32_t LoadSampleFromMemory(const void* data, uint32_t length) {
    SoundSystem& sound = gSoundSystem;
    SoundSample sample;
    if (sound.api.sampleLoad) sample.handle = sound.api.sampleLoad(1, data, 0, length, 1, 0);
    // A zero handle leaves this at 0, and PlaySample then returns before it calls an entry point.
    sample.loaded = sample.handle != 0;
    sound.samples.push_back(sample);
    return int32_t(sound.samples.size()) - 1;
}

void PlaySample(int32_t index, bool loop) {
    SoundSystem& sound = gSoundSystem;
    if (index < 0 || size_t(index) >= sound.samples.size()) return;
    SoundSample& sample = sound.samples[size_t(index)];
    if (!sample.loaded) return;
    const AudioLibrary& api = sound.api;
    if (api.channelIsActive(sample.channel) != kAudioStopped) return;
    sample.channel = api.sampleGetChannel(sample.handle, 0);
    api.channelPlay(sample.channel, 1);
    // The loop flag goes to the sample: the library applies it to the sample's channel.
    api.channelSetFlags(sample.handle, loop ? kAudioSampleLoop : 0);
}

void SetOutputVolume(int32_t volume) {
    SoundSystem& sound = gSoundSystem;
    sound.volume = uint8_t(std::clamp(volume, 0, 100));
    if (sound.api.setVolume) sound.api.setVolume(sound.volume);
}

void CloseSoundSystem() {
    SoundSystem& sound = gSoundSystem;
    const AudioLibrary& api = sound.api;
    // enabled starts as 1, so the handle is checked too: without a library the pointers used below
    // would be null.
    if (sound.enabled && sound.libraryHandle) {
        sound.volume = sound.savedVolume;
        api.setVolume(sound.savedVolume);
        for (const SoundSample& sample : sound.samples) {
            api.sampleStop(sample.handle);
            api.sampleFree(sample.handle);
        }
        api.stop();
        api.free();
    }
    sound.enabled = 0;
    if (sound.libraryHandle) {
        os::CloseLibrary(sound.libraryHandle);
        sound.libraryHandle = nullptr;
        // The old pointers lead into the unloaded library, so they are cleared along with the
        // handle.
        sound.api = AudioLibrary{};
    }
}
