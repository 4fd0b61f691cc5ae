// The interface of the audio library that the saver loads at run time: the entry points it
// exports with C linkage, their flags and their error codes. The saver resolves the entry
// points by name; the library implements them.
#pragma once

#include <cstdint>

// ---------------------------------------------------------------------------- flags
inline constexpr uint32_t kAudioInit3D = 4;      // BASS_Init: allow 3D positioning
inline constexpr uint32_t kAudioSampleLoop = 4;  // BASS_SampleLoad, BASS_ChannelSetFlags

// BASS_ChannelIsActive
inline constexpr uint32_t kAudioStopped = 0;
inline constexpr uint32_t kAudioPlaying = 1;

// ---------------------------------------------------------------------------- error codes
// What BASS_ErrorGetCode reports for the last call on the calling thread; 0 after a call that
// succeeded.
enum : int32_t {
    kAudioOk = 0,
    kAudioErrorMemory = 1,      // decoded sound larger than the library keeps
    kAudioErrorDriver = 3,      // no audio driver, or the output device would not open
    kAudioErrorHandle = 5,      // not a live sample or channel handle
    kAudioErrorFormat = 6,      // a sound format the output cannot convert
    kAudioErrorInit = 8,        // the device is not open
    kAudioErrorAlready = 14,    // the device is open already
    kAudioErrorNoChannel = 18,  // the sample's channel is busy and a new one was asked for
    kAudioErrorParameter = 20,  // an argument out of range
    kAudioErrorNo3D = 21,       // the device was opened without 3D support
    kAudioErrorDevice = 23,     // no such device number
    kAudioErrorFileForm = 41,   // not an Ogg Vorbis stream, or a damaged one
};

// ---------------------------------------------------------------------------- entry points
// Handles are non-zero; 0 is the failure result of every call that returns one. Calls that
// return int32_t give non-zero for success unless said otherwise.
#if defined(_WIN32) && defined(TV_AUDIOLIB_BUILD)
#define TV_AUDIO_ENTRY __declspec(dllexport)
#else
#define TV_AUDIO_ENTRY
#endif
#pragma GCC visibility push(default)
extern "C" {
// device -1 or 1 is the default output; window and classId are accepted and unused.
TV_AUDIO_ENTRY int32_t BASS_Init(int32_t device, uint32_t freq, uint32_t flags, void* window,
                  const void* classId);
TV_AUDIO_ENTRY int32_t BASS_ErrorGetCode();
TV_AUDIO_ENTRY int32_t BASS_Start();  // output runs (the device opens paused)
TV_AUDIO_ENTRY int32_t BASS_Stop();   // output pauses; channels keep their place
TV_AUDIO_ENTRY int32_t BASS_Free();   // closes the device and frees every sample
// The playback gain applied to the whole mix, 0 to 100 (100 at start). It is the library's
// own: the system mixer is never touched. GetVolume gives -1 when the device is not open.
TV_AUDIO_ENTRY int32_t BASS_GetVolume();
TV_AUDIO_ENTRY int32_t BASS_SetVolume(uint32_t volume);
// Accepted and stored for a device opened with kAudioInit3D (sounds here are not positioned).
TV_AUDIO_ENTRY int32_t BASS_Set3DFactors(float distance, float rollOff, float doppler);
TV_AUDIO_ENTRY void BASS_Apply3D();
// An Ogg Vorbis sound from memory (fromMemory non-zero; files are not read), decoded whole.
// Each sample has exactly one channel, so maxPlaybacks above 1 is treated as 1.
TV_AUDIO_ENTRY uint32_t BASS_SampleLoad(int32_t fromMemory, const void* data, uint32_t offset, uint32_t length,
                         uint32_t maxPlaybacks, uint32_t flags);
TV_AUDIO_ENTRY int32_t BASS_SampleStop(uint32_t sample);
TV_AUDIO_ENTRY int32_t BASS_SampleFree(uint32_t sample);
// The channel of a sample; with onlyNew set, 0 while that channel is playing.
TV_AUDIO_ENTRY uint32_t BASS_SampleGetChannel(uint32_t sample, int32_t onlyNew);
TV_AUDIO_ENTRY uint32_t BASS_ChannelIsActive(uint32_t channel);
TV_AUDIO_ENTRY int32_t BASS_ChannelPlay(uint32_t channel, int32_t restart);
// Takes a channel or a sample handle: both name the same sample, whose loop flag is set.
TV_AUDIO_ENTRY int32_t BASS_ChannelSetFlags(uint32_t handle, uint32_t flags);
}
#pragma GCC visibility pop
