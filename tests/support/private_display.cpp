/*
 * Runs an X server as a child for the life of one object. Start hands it a pipe's write end, then
 * reads the display number from the other end; the destructor stops and reaps it.
 */
#include "tests/support/private_display.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <unistd.h>

#include <vector>

#include "tests/support/saver_process.h"

namespace testsupport {

bool PrivateDisplay::Start(const std::string& geometry, int screens) {
    int fds[2];
    if (pipe(fds) != 0) return false;
    fcntl(fds[0], F_SETFD, FD_CLOEXEC);
    // -displayfd: the server picks a free display and writes its number when it is ready.
    std::vector<std::string> args = {"-displayfd", std::to_string(fds[1]), "-ac", "-nolisten", "tcp",
                                     "+extension", "GLX", "+extension", "RANDR"};
    for (int screen = 0; screen < screens; ++screen) {
        args.insert(args.end(), {"-screen", std::to_string(screen), geometry});
    }
    server = Spawn("/usr/bin/Xvfb", args);
    // With this copy left open, a server that dies early would never give end of file, and each
    // wait would last its full 30 seconds.
    close(fds[1]);
    std::string number;
    pollfd p{fds[0], POLLIN, 0};
    char c = 0;
    while (server > 0 && poll(&p, 1, 30000) > 0 && read(fds[0], &c, 1) == 1 && c != '\n') number += c;
    close(fds[0]);
    name = ":" + number;
    return !number.empty();
}

PrivateDisplay::~PrivateDisplay() {
    if (server <= 0) return;
    kill(server, SIGTERM);
    ExitStatusWithin(server, 10000);
}

}  // namespace testsupport
