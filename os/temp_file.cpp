#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>

#include "os/os.h"

namespace os {

std::string CreateTempFile(std::string_view prefix) {
    const char* dir = std::getenv("TMPDIR");
    std::string pattern = (dir && *dir) ? dir : "/tmp";
    pattern += '/';
    pattern += prefix;
    pattern += "XXXXXX";
    int fd = mkstemp(pattern.data());  // O_EXCL and mode 0600
    if (fd < 0) return {};
    close(fd);
    return pattern;
}

bool WriteWholeFile(const std::string& path, const void* data, size_t size) {
    // Without O_CREAT the file must already exist, as it does after CreateTempFile; a symbolic
    // link as the last part of the path is refused.
    int fd = open(path.c_str(), O_WRONLY | O_TRUNC | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) return false;
    const char* p = static_cast<const char*>(data);
    while (size > 0) {
        ssize_t n = write(fd, p, size);
        if (n < 0) {
            close(fd);
            return false;
        }
        // write may take less than asked: if it takes 60 of 100 bytes, the next round sends the
        // other 40.
        p += n;
        size -= size_t(n);
    }
    return close(fd) == 0;
}

void RemoveFile(const std::string& path) {
    if (!path.empty()) unlink(path.c_str());
}

}  // namespace os
