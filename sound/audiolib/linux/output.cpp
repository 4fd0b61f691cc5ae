// The output device of the Linux build: SDL's audio device, whose callback runs the mixer.
#include <SDL.h>

#include "sound/audiolib/audiolib.h"
#include "sound/audiolib/linux/alsa_quiet.h"

namespace audiolib {

struct Output {
    SDL_AudioDeviceID device = 0;
    int channels = 0;
};

namespace {

void Callback(void* library, Uint8* stream, int length) {
    auto& lib = *static_cast<Library*>(library);
    const size_t frameBytes = sizeof(int16_t) * size_t(lib.channels > 0 ? lib.channels : 1);
    MixAudio(lib, reinterpret_cast<int16_t*>(stream), size_t(length) / frameBytes);
}

}  // namespace

Output* OpenOutput(Library& library, int32_t rate, int32_t channels) {
    QuietAlsa();
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        RestoreAlsa();
        return nullptr;
    }
    SDL_AudioSpec want{};
    want.freq = rate;
    want.format = AUDIO_S16SYS;
    want.channels = Uint8(channels);
    want.samples = 1024;
    want.callback = Callback;
    want.userdata = &library;
    SDL_AudioSpec have{};
    // No changes allowed: SDL converts, so the mixer always writes the format asked for.
    const SDL_AudioDeviceID id = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
    if (id == 0) {
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        RestoreAlsa();
        return nullptr;
    }
    return new Output{id, channels};
}

void PauseOutput(Output* output, bool pause) { SDL_PauseAudioDevice(output->device, pause ? 1 : 0); }

void CloseOutput(Output* output) {
    SDL_CloseAudioDevice(output->device);  // waits for the mixing thread
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    RestoreAlsa();
    delete output;
}

}  // namespace audiolib
