/*
 * Runs a real X server for a test out of a folder of its own: it writes a generated configuration
 * there, spawns the server on it and waits on a pipe for the display number that becomes `name`.
 * Start either fills `name` or leaves the reason in `failure`. The destructor goes by the server's
 * pid, the folder and `name` when it ends the server and clears up.
 */
#include "tests/support/dummy_xorg.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "tests/support/saver_process.h"

namespace testsupport {

namespace {

constexpr const char* kServer = "/usr/bin/Xorg";
constexpr const char* kDriver = "/usr/lib/xorg/modules/drivers/dummy_drv.so";

// The desktop mode first; the virtual size leaves room for the largest. One device and
// screen section for each X screen, side by side.
std::string Config(int screens) {
    std::string config = R"(Section "Monitor"
    Identifier "monitor"
    HorizSync 5.0 - 1000.0
    VertRefresh 5.0 - 200.0
    Modeline "1280x1024" 108.00 1280 1328 1440 1688 1024 1025 1028 1066 +hsync +vsync
    Modeline "1024x768" 65.00 1024 1048 1184 1344 768 771 777 806 -hsync -vsync
    Modeline "800x600" 40.00 800 840 968 1056 600 601 605 628 +hsync +vsync
EndSection
)";
    // The layout is gathered apart from the device and screen sections, because one section must
    // name all the screens. With two screens its second entry reads: Screen 1 "screen1" RightOf
    // "screen0".
    std::string layout = "Section \"ServerLayout\"\n    Identifier \"layout\"\n";
    for (int i = 0; i < screens; ++i) {
        const std::string n = std::to_string(i);
        config += "Section \"Device\"\n    Identifier \"dummy" + n +
                  "\"\n    Driver \"dummy\"\n    VideoRam 65536\nEndSection\n";
        config += "Section \"Screen\"\n    Identifier \"screen" + n + "\"\n    Device \"dummy" + n + R"("
    Monitor "monitor"
    DefaultDepth 24
    SubSection "Display"
        Depth 24
        Modes "1024x768" "800x600" "1280x1024"
        Virtual 1280 1024
    EndSubSection
EndSection
)";
        layout += "    Screen " + n + " \"screen" + n + "\"";
        if (i > 0) layout += " RightOf \"screen" + std::to_string(i - 1) + "\"";
        layout += "\n";
    }
    return config + layout + R"(EndSection
Section "ServerFlags"
    Option "AutoAddDevices" "false"
    Option "AutoAddGPU" "false"
EndSection
)";
}

}  // namespace

bool DummyXorg::Start(int screens) {
    namespace fs = std::filesystem;
    // Checked before anything is created, so a machine without the server gets no folder.
    if (access(kServer, X_OK) != 0 || access(kDriver, R_OK) != 0) {
        failure = "Xorg or its dummy video driver is not installed";
        return false;
    }
    static int started = 0;  // a folder for each server a test program starts
    folder_ = (fs::temp_directory_path() /
               ("xorg-dummy-" + std::to_string(getpid()) + "-" + std::to_string(started++))).string();
    std::error_code ignored;
    fs::create_directories(folder_ + "/conf.d", ignored);
    std::ofstream(folder_ + "/xorg.conf") << Config(screens);

    int fds[2];
    if (pipe(fds) != 0) {
        failure = "no pipe";
        return false;
    }
    // Only the read end closes on exec: the server has to inherit the write end, whose number it
    // is given after -displayfd.
    fcntl(fds[0], F_SETFD, FD_CLOEXEC);
    // -displayfd: the server picks a free display and writes its number once it is ready.
    server = Spawn(kServer, {"-displayfd", std::to_string(fds[1]), "-config", folder_ + "/xorg.conf",
                             "-configdir", folder_ + "/conf.d", "-logfile", folder_ + "/xorg.log", "-noreset",
                             "-nolisten", "tcp", "-ac", "-novtswitch", "-sharevts"});
    // With this copy closed, a server that dies early brings end of file to the loop below, which
    // then need not sit out its timeout.
    close(fds[1]);
    // Read a byte at a time up to the newline, so "7\n" gives "7" and then the name ":7". The 30
    // seconds count anew for each byte.
    std::string number;
    pollfd p{fds[0], POLLIN, 0};
    char c = 0;
    while (server > 0 && poll(&p, 1, 30000) > 0 && read(fds[0], &c, 1) == 1 && c != '\n') number += c;
    close(fds[0]);
    if (number.empty()) {
        failure = "Xorg did not start on the dummy driver (see " + folder_ + "/xorg.log; it needs root)";
        return false;
    }
    name = ":" + number;
    return true;
}

DummyXorg::~DummyXorg() {
    if (server > 0) {
        // The server keeps its log in the folder, so it is ended and waited for before the folder
        // goes.
        kill(server, SIGTERM);
        ExitStatusWithin(server, 10000);
    }
    std::error_code ignored;
    // The folder is removed only if a display number came; after a failed start the log that
    // `failure` names stays readable.
    if (!folder_.empty() && name.size() > 1) std::filesystem::remove_all(folder_, ignored);
}

}  // namespace testsupport
