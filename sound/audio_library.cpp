/*
 * Loads the audio library from a resource embedded in the program and fills the shared sound
 * system's table of entry points by name. The handle and the table are set together or left empty
 * together, so a non-null handle after the call means that every listed entry point resolved.
 */
#include <string>

#include "archive/archive.h"
#include "os/os.h"
#include "sound/sound.h"

namespace {

// The function type is deduced from the table's member, and the cast is unchecked: that member's
// declaration must match the export's signature.
template <class Function>
bool Resolve(void* library, const char* name, Function*& out) {
    out = reinterpret_cast<Function*>(os::LibrarySymbol(library, name));
    return out != nullptr;
}

// Stops at the first missing name, leaving the table partly filled: without BASS_Stop, the
// fourteen pointers before it are already set.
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

}  // namespace

bool LoadAudioLibrary() {
    SoundSystem& sound = gSoundSystem;
    if (sound.libraryHandle) return true;
    const ResourceBlob blob = FindResourceBlob(kAudioLibraryResourceType, kAudioLibraryResourceId);
    if (blob.data) sound.libraryHandle = os::OpenLibraryFromBytes(blob.data, blob.size);
    std::string why = !blob.data ? "missing" : "not loadable";
    // The loader is asked for its error only when there were bytes to load.
    if (blob.data && !sound.libraryHandle) {
        const std::string error = os::LibraryLoadError();
        if (!error.empty()) why += " (" + error + ")";
    }
    if (sound.libraryHandle && ResolveEntryPoints(sound.libraryHandle, sound.api)) return true;
    if (sound.libraryHandle) why = "incomplete";

    // Pointers resolved before a failure would dangle once the library closes, so the table is
    // cleared too; the null handle lets a later call try again.
    if (sound.libraryHandle) os::CloseLibrary(sound.libraryHandle);
    sound.libraryHandle = nullptr;
    sound.api = AudioLibrary{};
    os::ReportFailure("audio library " + why + ": running without music");
    return false;
}
