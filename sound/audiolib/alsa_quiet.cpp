// SDL's ALSA driver lets the ALSA library print its own error lines to stderr, eight of them
// on a machine without a sound card, which land in a screensaver daemon's log. While the
// device is open the library's errors go to a handler that drops them; the library is then
// held loaded, so the handler is never left pointing into this library once it is unloaded.
#include <dlfcn.h>

#include "sound/audiolib/audiolib.h"

namespace audiolib {

namespace {

// The ALSA library's error handler: file, line, function, error number, printf format.
using AlsaErrorHandler = void (*)(const char*, int, const char*, int, const char*, ...);
using SetAlsaErrorHandler = int (*)(AlsaErrorHandler);

void DropAlsaError(const char*, int, const char*, int, const char*, ...) {}

void* gAlsa = nullptr;

SetAlsaErrorHandler HandlerSetter() {
    return gAlsa ? reinterpret_cast<SetAlsaErrorHandler>(dlsym(gAlsa, "snd_lib_error_set_handler")) : nullptr;
}

}  // namespace

void QuietAlsa() {
    if (gAlsa) return;
    gAlsa = dlopen("libasound.so.2", RTLD_NOW | RTLD_LOCAL);  // absent: nothing to quiet
    if (SetAlsaErrorHandler set = HandlerSetter()) set(DropAlsaError);
}

void RestoreAlsa() {
    if (!gAlsa) return;
    if (SetAlsaErrorHandler set = HandlerSetter()) set(nullptr);  // the library's own again
    dlclose(gAlsa);
    gAlsa = nullptr;
}

}  // namespace audiolib
