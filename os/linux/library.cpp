#include <dlfcn.h>
#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cerrno>
#include <string>

#include "os/os.h"

#ifndef MFD_EXEC
#define MFD_EXEC 0x0010U  // kernels that can forbid running memory files want it asked for
#endif

namespace os {

namespace {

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

}  // namespace

void* OpenLibraryFromBytes(const unsigned char* data, size_t size) {
    const int fd = AnonymousFile("bas");
    if (fd < 0) return nullptr;
    void* library = nullptr;
    if (WriteAll(fd, data, size)) {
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

std::string LibraryLoadError() {
    const char* error = dlerror();
    return error ? error : "";
}

void* LibrarySymbol(void* library, const char* name) { return dlsym(library, name); }

void CloseLibrary(void* library) {
    if (library) dlclose(library);
}

}  // namespace os
