// From starting the saver to what a person sees: the loading picture (the second swap: the
// first clears the new window) and the first frame of the room after loading (the third).
// Each run starts build/Tindervale.scr /s on the current display with a private settings
// folder and the swap probe preloaded, and ends it after that frame.
#include <benchmark/benchmark.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <string>

namespace {

int64_t Now() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return int64_t(now.tv_sec) * 1'000'000'000 + now.tv_nsec;
}

// Seconds from the start of the process to its `swaps` first swaps, or empty on failure.
bool TimeStartup(double* loadingPicture, double* firstFrame) {
    int pipeFds[2];
    if (pipe(pipeFds) != 0) return false;
    const std::string config = (std::filesystem::temp_directory_path() / "tindervale-startup-bench").string();
    const int64_t start = Now();
    const pid_t pid = fork();
    if (pid == 0) {
        close(pipeFds[0]);
        setenv("TV_SWAP_PROBE_FD", std::to_string(pipeFds[1]).c_str(), 1);
        setenv("LD_PRELOAD", TV_SWAP_PROBE, 1);
        setenv("XDG_CONFIG_HOME", config.c_str(), 1);
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        execl(TV_SAVER, TV_SAVER, "/s", static_cast<char*>(nullptr));
        _exit(127);
    }
    close(pipeFds[1]);
    int64_t swaps[3] = {};
    size_t got = 0;
    while (got < 3 && read(pipeFds[0], &swaps[got], sizeof swaps[got]) == sizeof swaps[got]) ++got;
    close(pipeFds[0]);
    kill(pid, SIGTERM);
    int status = 0;
    waitpid(pid, &status, 0);
    if (got < 3) return false;
    *loadingPicture = double(swaps[1] - start) / 1e9;
    *firstFrame = double(swaps[2] - start) / 1e9;
    return true;
}

void BM_StartToLoadingPicture(benchmark::State& state) {
    for (auto _ : state) {
        double loading = 0, first = 0;
        if (!TimeStartup(&loading, &first)) {
            state.SkipWithError("the saver did not reach its first frame");
            return;
        }
        state.SetIterationTime(loading);
    }
}

void BM_StartToFirstRoomFrame(benchmark::State& state) {
    for (auto _ : state) {
        double loading = 0, first = 0;
        if (!TimeStartup(&loading, &first)) {
            state.SkipWithError("the saver did not reach its first frame");
            return;
        }
        state.SetIterationTime(first);
    }
}

BENCHMARK(BM_StartToLoadingPicture)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_StartToFirstRoomFrame)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace

BENCHMARK_MAIN();
