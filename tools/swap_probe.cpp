// Preloaded into the saver by startup_bench: writes the monotonic time of every buffer swap,
// in nanoseconds, to the descriptor named by TV_SWAP_PROBE_FD, then swaps as asked.
#include <dlfcn.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <ctime>

struct SDL_Window;

extern "C" void SDL_GL_SwapWindow(SDL_Window* window) {
    using Swap = void (*)(SDL_Window*);
    static const Swap real = reinterpret_cast<Swap>(dlsym(RTLD_NEXT, "SDL_GL_SwapWindow"));
    static const int fd = [] {
        const char* text = std::getenv("TV_SWAP_PROBE_FD");
        return text ? std::atoi(text) : -1;
    }();
    if (real) real(window);
    if (fd >= 0) {
        timespec now{};
        clock_gettime(CLOCK_MONOTONIC, &now);
        const int64_t ns = int64_t(now.tv_sec) * 1'000'000'000 + now.tv_nsec;
        (void)!write(fd, &ns, sizeof ns);
    }
}
