#include <dlfcn.h>
#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cerrno>
#include <string>

#include "archive/archive.h"
#include "os/os.h"
#include "sound/sound.h"

#ifndef MFD_EXEC
#define MFD_EXEC 0x0010U  // kernels that can forbid running memory files want it asked for
#endif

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

// An anonymous in-memory file: it has no name in any folder, so no exit path can leave it
// behind, and a temporary folder mounted without exec rights does not matter.
int AnonymousFile(const char* name) {
    int fd = memfd_create(name, MFD_CLOEXEC | MFD_EXEC);
    if (fd < 0 && errno == EINVAL) fd = memfd_create(name, MFD_CLOEXEC);  // before MFD_EXEC
    return fd;
}

bool WriteAll(int fd, const uint8_t* data, size_t size) {
    while (size > 0) {
        ssize_t n = write(fd, data, size);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        data += n;
        size -= size_t(n);
    }
    return true;
}

void* OpenFromMemory(const ResourceBlob& blob) {
    const int fd = AnonymousFile("bas");
    if (fd < 0) return nullptr;
    void* library = nullptr;
    if (WriteAll(fd, blob.data, blob.size)) {
        // dlopen knows a library by its path and hands back one it still holds under that
        // path; a descriptor number this loader has not named before keeps an earlier
        // library from standing in for this one.
        static int nextNumber = 3;
        const int named = fcntl(fd, F_DUPFD_CLOEXEC, nextNumber);
        const int number = named >= 0 ? named : fd;
        nextNumber = number + 1;
        const std::string path = "/proc/self/fd/" + std::to_string(number);
        library = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
        if (named >= 0) close(named);
    }
    close(fd);  // the mapping keeps the contents
    return library;
}

}  // namespace

bool LoadAudioLibrary() {
    SoundSystem& sound = gSoundSystem;
    if (sound.libraryHandle) return true;
    const ResourceBlob blob = FindResourceBlob(kAudioLibraryResourceType, kAudioLibraryResourceId);
    if (blob.data) sound.libraryHandle = OpenFromMemory(blob);
    std::string why = !blob.data ? "missing" : "not loadable";
    if (blob.data && !sound.libraryHandle) {
        if (const char* error = dlerror()) why += std::string(" (") + error + ")";
    }
    if (sound.libraryHandle && ResolveEntryPoints(sound.libraryHandle, sound.api)) return true;
    if (sound.libraryHandle) why = "incomplete";

    if (sound.libraryHandle) dlclose(sound.libraryHandle);
    sound.libraryHandle = nullptr;
    sound.api = AudioLibrary{};
    os::ReportFailure("audio library " + why + ": running without music");
    return false;
}
