// The output device of the Windows build: the wave-out device, fed by a thread of ours that
// mixes into whichever of its buffers the device has finished with.
#include <windows.h>
#include <mmsystem.h>

#include <array>
#include <mutex>
#include <vector>

#include "sound/audiolib/audiolib.h"

namespace audiolib {

namespace {

// Four buffers of 1024 frames: about 93 ms queued at 44100 Hz, as SDL's device keeps.
constexpr size_t kBuffers = 4;
constexpr size_t kBufferFrames = 1024;

}  // namespace

struct Output {
    Library* library = nullptr;
    HWAVEOUT device = nullptr;
    HANDLE wake = nullptr;  // the device sets it when a buffer is done; we set it to stop or start
    HANDLE thread = nullptr;
    size_t channels = 0;
    std::array<WAVEHDR, kBuffers> headers{};
    std::array<std::vector<int16_t>, kBuffers> buffers;
    // The device's own lock around the mixer (see audiolib.h); also guards the two flags.
    std::mutex lock;
    bool running = false;  // paused until started, like SDL's device
    bool stopping = false;
};

namespace {

// Mixes into every buffer the device is not playing and queues it. Called with the lock held.
void FillFreeBuffers(Output& output) {
    for (size_t i = 0; i < kBuffers; ++i) {
        WAVEHDR& header = output.headers[i];
        if ((header.dwFlags & WHDR_INQUEUE) != 0) continue;
        MixAudio(*output.library, output.buffers[i].data(), kBufferFrames);
        header.dwFlags &= ~DWORD(WHDR_DONE);
        waveOutWrite(output.device, &header, sizeof header);
    }
}

DWORD WINAPI MixingThread(void* parameter) {
    Output& output = *static_cast<Output*>(parameter);
    for (;;) {
        WaitForSingleObject(output.wake, INFINITE);
        std::lock_guard guard(output.lock);
        if (output.stopping) return 0;
        if (output.running) FillFreeBuffers(output);
    }
}

void Release(Output* output) {
    if (output->device) {
        waveOutReset(output->device);  // hands every queued buffer back
        for (WAVEHDR& header : output->headers) {
            if (header.dwFlags & WHDR_PREPARED) waveOutUnprepareHeader(output->device, &header, sizeof header);
        }
        waveOutClose(output->device);
    }
    if (output->wake) CloseHandle(output->wake);
    delete output;
}

}  // namespace

Output* OpenOutput(Library& library, int32_t rate, int32_t channels) {
    auto* output = new Output;
    output->library = &library;
    output->channels = size_t(channels);
    output->wake = CreateEventA(nullptr, FALSE, FALSE, nullptr);
    WAVEFORMATEX format{};
    format.wFormatTag = WAVE_FORMAT_PCM;
    format.nChannels = WORD(channels);
    format.nSamplesPerSec = DWORD(rate);
    format.wBitsPerSample = 16;
    format.nBlockAlign = WORD(format.nChannels * format.wBitsPerSample / 8);
    format.nAvgBytesPerSec = format.nSamplesPerSec * format.nBlockAlign;
    if (!output->wake ||
        waveOutOpen(&output->device, WAVE_MAPPER, &format, DWORD_PTR(output->wake), 0, CALLBACK_EVENT) !=
            MMSYSERR_NOERROR) {
        output->device = nullptr;
        Release(output);
        return nullptr;
    }
    for (size_t i = 0; i < kBuffers; ++i) {
        output->buffers[i].assign(kBufferFrames * output->channels, 0);
        WAVEHDR& header = output->headers[i];
        header.lpData = reinterpret_cast<LPSTR>(output->buffers[i].data());
        header.dwBufferLength = DWORD(output->buffers[i].size() * sizeof(int16_t));
        if (waveOutPrepareHeader(output->device, &header, sizeof header) != MMSYSERR_NOERROR) {
            Release(output);
            return nullptr;
        }
    }
    output->thread = CreateThread(nullptr, 0, MixingThread, output, 0, nullptr);
    if (!output->thread) {
        Release(output);
        return nullptr;
    }
    return output;
}

void PauseOutput(Output* output, bool pause) {
    std::lock_guard guard(output->lock);
    if (pause == !output->running) return;
    output->running = !pause;
    if (pause) {
        waveOutPause(output->device);
    } else {
        waveOutRestart(output->device);
        SetEvent(output->wake);  // the thread fills what is free
    }
}

void CloseOutput(Output* output) {
    {
        std::lock_guard guard(output->lock);
        output->stopping = true;
    }
    SetEvent(output->wake);
    // At process exit the thread is gone already and this returns at once.
    WaitForSingleObject(output->thread, INFINITE);
    CloseHandle(output->thread);
    Release(output);
}

}  // namespace audiolib
