/*
 * Checks that the process list shows a running program by its file name and drops it once it has
 * ended, even before its parent has collected it.
 */
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>

#include "os/os.h"

namespace {

namespace fs = std::filesystem;

bool Listed(const std::string& name) {
    const std::vector<std::string> names = os::ListProcessNames();
    return std::find(names.begin(), names.end(), name) != names.end();
}

TEST(ProcessNames, ARunningProcessCountsAndAnExitedOneDoesNot) {
    fs::path dir = fs::temp_directory_path() / ("names-" + std::to_string(getpid()));
    fs::create_directories(dir);
    const fs::path sleeper = dir / "tv-name-probe";
    // A copy of sleep under an unusual name keeps other processes from matching.
    fs::copy_file("/bin/sleep", sleeper, fs::copy_options::overwrite_existing);

    char* argv[] = {const_cast<char*>(sleeper.c_str()), const_cast<char*>("60"), nullptr};
    pid_t pid = -1;
    ASSERT_EQ(posix_spawn(&pid, sleeper.c_str(), nullptr, nullptr, argv, environ), 0);
    EXPECT_TRUE(Listed("tv-name-probe"));

    // Ended but not reaped: a zombie under the same name, which is no running copy.
    kill(pid, SIGKILL);
    siginfo_t info{};
    // WNOWAIT waits for the end but leaves the zombie in place; the waitpid below removes it.
    ASSERT_EQ(waitid(P_PID, id_t(pid), &info, WEXITED | WNOWAIT), 0);
    EXPECT_FALSE(Listed("tv-name-probe"));
    waitpid(pid, nullptr, 0);
    fs::remove_all(dir);
}

}  // namespace
