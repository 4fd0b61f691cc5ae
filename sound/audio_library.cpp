#include <dlfcn.h>

#include "archive/archive.h"
#include "os/os.h"
#include "sound/sound.h"

namespace {

template <class Function>
bool Resolve(void* library, const char* name, Function*& out) {
    out = reinterpret_cast<Function*>(dlsym(library, name));
    return out != nullptr;
}

bool ResolveEntryPoints(void* library, AudioLibrary& api) {
    return Resolve(library, "BASS_Init", api.init) &&
           Resolve(library, "BASS_ErrorGetCode", api.errorGetCode) &&
           Resolve(library, "BASS_Start", api.start) &&
           Resolve(library, "BASS_GetVolume", api.getVolume) &&
           Resolve(library, "BASS_SetVolume", api.setVolume) &&
           Resolve(library, "BASS_Set3DFactors", api.set3DFactors) &&
           Resolve(library, "BASS_Apply3D", api.apply3D) &&
           Resolve(library, "BASS_SampleLoad", api.sampleLoad) &&
           Resolve(library, "BASS_ChannelIsActive", api.channelIsActive) &&
           Resolve(library, "BASS_SampleGetChannel", api.sampleGetChannel) &&
           Resolve(library, "BASS_ChannelPlay", api.channelPlay) &&
           Resolve(library, "BASS_ChannelSetFlags", api.channelSetFlags) &&
           Resolve(library, "BASS_SampleStop", api.sampleStop) &&
           Resolve(library, "BASS_SampleFree", api.sampleFree) &&
           Resolve(library, "BASS_Stop", api.stop) &&
           Resolve(library, "BASS_Free", api.free);
}

// A library we cannot use ends the saver quietly, leaving no file behind.
[[noreturn]] void GiveUp(SoundSystem& sound) {
    if (sound.libraryHandle) dlclose(sound.libraryHandle);
    sound.libraryHandle = nullptr;
    os::DeleteFile(sound.libraryPath);
    sound.libraryPath.clear();
    os::ExitProcess(0);
}

}  // namespace

void LoadAudioLibrary() {
    SoundSystem& sound = gSoundSystem;
    if (sound.libraryHandle) return;
    ResourceBlob blob = FindResourceBlob(kAudioLibraryResourceType, kAudioLibraryResourceId);
    if (!blob.data) GiveUp(sound);

    sound.libraryPath = os::CreateTempFile("bas");
    if (sound.libraryPath.empty()) GiveUp(sound);
    if (!os::WriteWholeFile(sound.libraryPath, blob.data, blob.size)) GiveUp(sound);

    sound.libraryHandle = dlopen(sound.libraryPath.c_str(), RTLD_NOW | RTLD_LOCAL);
    // The mapping outlives the name: removing the file now means no exit path, however
    // abrupt, can leave it behind.
    os::DeleteFile(sound.libraryPath);
    sound.libraryPath.clear();
    if (!sound.libraryHandle || !ResolveEntryPoints(sound.libraryHandle, sound.api)) {
        GiveUp(sound);
    }
}
