// Web addresses reach the desktop's handler as one argument, with no shell in between.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "os/os.h"

namespace {

namespace fs = std::filesystem;

// Everything the child writes to the pipe until it closes its end, or what came within
// the time limit.
std::string ReadUntilClosed(int fd, int timeoutMs) {
    std::string text;
    for (;;) {
        pollfd p{fd, POLLIN, 0};
        if (poll(&p, 1, timeoutMs) <= 0) return text + "<timeout>";
        char buffer[256];
        ssize_t n = read(fd, buffer, sizeof buffer);
        if (n <= 0) return text;
        text.append(buffer, size_t(n));
    }
}

TEST(ShellOpen, TheHandlerGetsTheAddressAsItsOnlyArgument) {
    // A stand-in handler on PATH that reports its arguments through inherited descriptor 9.
    fs::path dir = fs::temp_directory_path() / "shell-open-handler";
    fs::create_directories(dir);
    fs::path handler = dir / "xdg-open";
    std::ofstream(handler) << "#!/bin/sh\nprintf '%s|' \"$#\" \"$@\" >&9\n";
    fs::permissions(handler, fs::perms::owner_all);
    const char* oldPath = std::getenv("PATH");
    const std::string savedPath = oldPath ? oldPath : "";
    setenv("PATH", (dir.string() + ":" + savedPath).c_str(), 1);

    int fds[2];
    ASSERT_EQ(pipe2(fds, O_CLOEXEC), 0);
    ASSERT_EQ(dup2(fds[1], 9), 9);  // without close-on-exec, so the handler inherits it
    close(fds[1]);

    // Characters a shell would act on must arrive untouched.
    const std::string address = "https://tindervale.example/?q=$(touch${IFS}x);a=`id`&b=*";
    EXPECT_TRUE(os::ShellOpen(address));
    EXPECT_FALSE(os::ShellOpen("file:///etc/passwd"));
    close(9);
    EXPECT_EQ(ReadUntilClosed(fds[0], 10000), "1|" + address + "|");
    close(fds[0]);
    EXPECT_FALSE(fs::exists("x"));

    setenv("PATH", savedPath.c_str(), 1);
    fs::remove_all(dir);
}

}  // namespace
