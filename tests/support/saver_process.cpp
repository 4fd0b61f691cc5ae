#include "tests/support/saver_process.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>

#include <string_view>

#include "tests/support/x_input.h"

extern char** environ;

namespace testsupport {

namespace {

// Children not yet reaped. A test program that exits early (Xlib's default error handler
// exits, for one) kills them on its way out: a child left running would keep the test's
// output open and hold the test runner until its timeout.
std::vector<pid_t>& LiveChildren() {
    // Never destroyed: the exit handler below may run after static objects are gone.
    static auto* children = new std::vector<pid_t>;
    return *children;
}

void KillLiveChildren() {
    for (pid_t pid : LiveChildren()) kill(pid, SIGKILL);
}

void Track(pid_t pid) {
    static const bool registered = std::atexit(KillLiveChildren) == 0;
    (void)registered;
    LiveChildren().push_back(pid);
}

void Untrack(pid_t pid) { std::erase(LiveChildren(), pid); }

pid_t SpawnWith(const std::string& program, const std::vector<std::string>& args,
                const std::vector<std::string>& environment, const posix_spawnattr_t* attributes,
                const posix_spawn_file_actions_t* actions = nullptr) {
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e) {
        std::string_view entry(*e);
        bool replaced = false;
        for (const std::string& mine : environment) {
            size_t eq = mine.find('=');
            if (entry.substr(0, eq + 1) == std::string_view(mine).substr(0, eq + 1)) replaced = true;
        }
        if (!replaced) env.emplace_back(entry);
    }
    env.insert(env.end(), environment.begin(), environment.end());
    std::vector<std::string> argvStrings = {program};
    argvStrings.insert(argvStrings.end(), args.begin(), args.end());

    std::vector<char*> argv, envp;
    for (std::string& a : argvStrings) argv.push_back(a.data());
    argv.push_back(nullptr);
    for (std::string& e : env) envp.push_back(e.data());
    envp.push_back(nullptr);
    pid_t pid = -1;
    if (posix_spawn(&pid, program.c_str(), actions, attributes, argv.data(), envp.data()) != 0) return -1;
    Track(pid);
    return pid;
}

}  // namespace

pid_t Spawn(const std::string& program, const std::vector<std::string>& args,
            const std::vector<std::string>& environment) {
    return SpawnWith(program, args, environment, nullptr);
}

pid_t SpawnSaverWithSignalsBlocked(const std::vector<std::string>& args, const std::vector<int>& signals) {
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    sigset_t mask;
    sigemptyset(&mask);
    for (int signal : signals) sigaddset(&mask, signal);
    // The mask survives the exec, so the saver starts with exactly these signals blocked, whatever
    // the test itself blocks.
    posix_spawnattr_setsigmask(&attributes, &mask);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK);
    pid_t pid = SpawnWith(std::string(TV_BINARY_DIR) + "/Tindervale.scr", args, {}, &attributes);
    posix_spawnattr_destroy(&attributes);
    return pid;
}

pid_t SpawnSaver(const std::vector<std::string>& args, const std::vector<std::string>& environment) {
    return Spawn(std::string(TV_BINARY_DIR) + "/Tindervale.scr", args, environment);
}

namespace {

std::string gHackFolder;
void RemoveHackFolder() {
    std::error_code ignored;
    std::filesystem::remove_all(gHackFolder, ignored);
}

}  // namespace

// The link sits in a folder made for this test program alone. A folder named by the pid
// would be shared: in a PID namespace every test program is pid 1, and a link left there by
// another build (or the sanitizer build's by the normal one) would start that build's saver.
std::string HackProgram() {
    namespace fs = std::filesystem;
    static const std::string link = [] {
        std::string dir = (fs::temp_directory_path() / "hack-XXXXXX").string();
        if (!mkdtemp(dir.data())) return std::string();
        gHackFolder = dir;
        std::atexit(RemoveHackFolder);
        std::error_code ignored;
        // The daemon's test runs the hack as another user, who must reach the link.
        fs::permissions(dir, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                                 fs::perms::others_read | fs::perms::others_exec, ignored);
        const fs::path program = fs::path(dir) / "tindervale";
        fs::create_symlink(std::string(TV_BINARY_DIR) + "/Tindervale.scr", program, ignored);
        return program.string();
    }();
    return link;
}

pid_t SpawnHack(const std::vector<std::string>& args, const std::vector<std::string>& environment) {
    return Spawn(HackProgram(), args, environment);
}

pid_t SpawnHackWithErrors(const std::vector<std::string>& args, const std::vector<std::string>& environment,
                          const std::string& errorFile) {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 2, errorFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_adddup2(&actions, 2, 1);  // anything on standard output as well
    pid_t pid = SpawnWith(HackProgram(), args, environment, nullptr, &actions);
    posix_spawn_file_actions_destroy(&actions);
    return pid;
}

int ExitStatus(pid_t pid) {
    int status = 0;
    if (waitpid(pid, &status, 0) != pid) return -1;
    Untrack(pid);
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

namespace {

// Blocks until the process ends or the time is up, without polling: a pidfd becomes
// readable when its process exits.
bool EndsWithin(pid_t pid, int timeoutMs) {
    int fd = int(syscall(SYS_pidfd_open, pid, 0));
    if (fd < 0) return true;  // already reaped or no pidfd: let waitpid decide
    pollfd p{fd, POLLIN, 0};
    bool ended = poll(&p, 1, timeoutMs) > 0;
    close(fd);
    return ended;
}

}  // namespace

int ExitStatusWithin(pid_t pid, int timeoutMs) {
    if (!EndsWithin(pid, timeoutMs)) {
        kill(pid, SIGKILL);
        // Reaps the killed process so that no zombie stays behind; its status is dropped and -1
        // reports the timeout.
        ExitStatus(pid);
        return -1;
    }
    return ExitStatus(pid);
}

int PressKeyUntilExit(pid_t pid, unsigned long keysym, const std::string& display) {
    for (int attempt = 0; attempt < 30; ++attempt) {
        if (display.empty()) {
            PressKey(keysym);
        } else {
            PressKeyOn(display, keysym);
        }
        if (EndsWithin(pid, 2000)) return ExitStatus(pid);
    }
    kill(pid, SIGKILL);
    ExitStatus(pid);
    return -1;
}

namespace {

// A window that is already gone has no owner (and must not end the test through Xlib's
// default error handler).
int IgnoreXError(Display*, XErrorEvent*) { return 0; }

pid_t WindowPid(Display* display, Window window) {
    const Atom property = XInternAtom(display, "_NET_WM_PID", False);
    XErrorHandler previous = XSetErrorHandler(IgnoreXError);
    Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    pid_t pid = 0;
    if (XGetWindowProperty(display, window, property, 0, 1, False, XA_CARDINAL, &type, &format, &count, &after,
                           &data) == Success && data && format == 32 && count == 1) {
        // Xlib hands out 32-bit properties as an array of long, 8 bytes each on 64-bit systems, so
        // the value is read as unsigned long.
        pid = pid_t(*reinterpret_cast<const unsigned long*>(data));
    }
    if (data) XFree(data);
    // Brings in any pending error while it is still ignored, before the previous handler returns.
    XSync(display, False);
    XSetErrorHandler(previous);
    return pid;
}

}  // namespace

WindowWatch::WindowWatch() {
    Display* display = XOpenDisplay(nullptr);
    display_ = display;
    if (!display) return;
    XSelectInput(display, DefaultRootWindow(display), SubstructureNotifyMask);
    // Makes sure the server has the selection before the caller starts a program.
    XSync(display, False);
}

WindowWatch::~WindowWatch() {
    if (display_) XCloseDisplay(static_cast<Display*>(display_));
}

bool WindowWatch::WaitForMappedWindow(pid_t owner, int timeoutMs) {
    Display* display = static_cast<Display*>(display_);
    if (!display) return false;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;) {
        // Empties Xlib's own queue before polling: events already read from the socket, for
        // instance during the property request, would not wake poll.
        while (XPending(display)) {
            XEvent event;
            XNextEvent(display, &event);
            if (event.type == MapNotify && WindowPid(display, event.xmap.window) == owner) {
                mapped_ = event.xmap.window;
                return true;
            }
        }
        // Worked out anew on each pass, so windows of other programs cannot extend the wait.
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        pollfd fd{ConnectionNumber(display), POLLIN, 0};
        if (left.count() <= 0 || poll(&fd, 1, int(left.count())) <= 0) return false;
    }
}

}  // namespace testsupport
