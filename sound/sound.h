// Sound: the audio library carried as a resource and loaded at run time, the music, and the
// output volume.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "sound/audiolib/audio_api.h"


// ---------------------------------------------------------------------------- library
// The resource that holds the audio library.
inline constexpr const char* kAudioLibraryResourceType = "BASS";
inline constexpr int32_t kAudioLibraryResourceId = 138;

// The library's entry points, resolved by name.
struct AudioLibrary {
    decltype(&BASS_Init) init = nullptr;
    decltype(&BASS_ErrorGetCode) errorGetCode = nullptr;
    decltype(&BASS_Start) start = nullptr;
    decltype(&BASS_GetVolume) getVolume = nullptr;
    decltype(&BASS_SetVolume) setVolume = nullptr;
    decltype(&BASS_Set3DFactors) set3DFactors = nullptr;
    decltype(&BASS_Apply3D) apply3D = nullptr;
    decltype(&BASS_SampleLoad) sampleLoad = nullptr;
    decltype(&BASS_ChannelIsActive) channelIsActive = nullptr;
    decltype(&BASS_SampleGetChannel) sampleGetChannel = nullptr;
    decltype(&BASS_ChannelPlay) channelPlay = nullptr;
    decltype(&BASS_ChannelSetFlags) channelSetFlags = nullptr;
    decltype(&BASS_SampleStop) sampleStop = nullptr;
    decltype(&BASS_SampleFree) sampleFree = nullptr;
    decltype(&BASS_Stop) stop = nullptr;
    decltype(&BASS_Free) free = nullptr;
};

// ---------------------------------------------------------------------------- sound system
struct SoundSample {
    uint32_t handle = 0;  // 0 when loading failed
    uint8_t loaded = 0;   // handle != 0
    uint32_t channel = 0; // 0 until first played
};

struct SoundSystem {
    int32_t enabled = 1;       // cleared when the device fails to open, and after shutdown
    int32_t use3D = 1;         // cleared when the device has no 3D support
    uint8_t volume = 100;      // output volume last set, 0..100
    uint8_t savedVolume = 0;   // the library's volume when the device was opened
    void* libraryHandle = nullptr;
    std::vector<SoundSample> samples;
    int32_t musicSample = -1;  // index of the music in samples
    AudioLibrary api;
};
extern SoundSystem gSoundSystem;

// Loads the library resource from an anonymous memory file and resolves the entry points;
// nothing when it is loaded already. A library that is missing, does not load or lacks an
// entry point is logged and leaves the sound system without a library (false): the saver
// then runs without music.
bool LoadAudioLibrary();

// Loads the library, then opens the device for the window at 44100 Hz with 3D. Without a
// library the sound system is left disabled.
void OpenSoundDevice(void* window);  // the saver window, whatever the system makes of it

// Loads Ogg Vorbis bytes as a sample; returns the index of its record, which is appended
// even when loading fails.
int32_t LoadSampleFromMemory(const void* data, uint32_t length);

// Starts a loaded sample that is not already playing.
void PlaySample(int32_t index, bool loop);

// 0..100; values outside are clamped.
void SetOutputVolume(int32_t volume);

// Restores the volume found at open, frees the samples, closes the device and unloads the
// library. Safe to call when nothing was opened.
void CloseSoundSystem();

// ---------------------------------------------------------------------------- music
inline constexpr const char* kMusicAsset = "Music/music.ogg";

// The saver's music start: opens the device, reads the music through readMusic (which
// returns something with `data` and `size`, as an asset does), loops it, and applies the
// settings volume truncated to a whole number.
template <class ReadMusic>
void StartMusic(void* window, float volume, ReadMusic readMusic) {
    OpenSoundDevice(window);
    auto music = readMusic();
    gSoundSystem.musicSample = LoadSampleFromMemory(music.data.get(), music.size);
    PlaySample(gSoundSystem.musicSample, true);
    if (!(volume >= 0)) volume = 0;  // NaN too
    if (volume > 100) volume = 100;
    if (gSoundSystem.enabled) SetOutputVolume(int32_t(volume));
}
