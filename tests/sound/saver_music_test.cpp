// The music in a real saver run: the library is loaded and the device opened, and SIGTERM
// ends the run through the normal shutdown with no library file left behind.
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <cstdio>
#include <string>
#include <vector>

#include "tests/sound/sound_fixture.h"

extern char** environ;

namespace {

using namespace soundtest;

TEST(SaverMusic, PlaysUntilTerminatedAndLeavesNoLibraryFile) {
    if (!getenv("DISPLAY")) GTEST_SKIP() << "needs the test display";
    const std::string tmp = PrivateTempDir();
    const std::string disk = tmp + "/saver-audio.raw";
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e) {
        std::string_view entry(*e);
        if (!entry.starts_with("TMPDIR=") && !entry.starts_with("SDL_AUDIODRIVER=")) env.emplace_back(entry);
    }
    env.push_back("TMPDIR=" + tmp);
    env.push_back("SDL_AUDIODRIVER=disk");
    env.push_back("SDL_DISKAUDIOFILE=" + disk);
    std::vector<char*> envp;
    for (std::string& e : env) envp.push_back(e.data());
    envp.push_back(nullptr);

    std::string saver = std::string(TV_BINARY_DIR) + "/Tindervale.scr";
    char mode[] = "/s";
    char* argv[] = {saver.data(), mode, nullptr};
    pid_t pid = 0;
    ASSERT_EQ(posix_spawn(&pid, saver.c_str(), nullptr, nullptr, argv, envp.data()), 0);

    // Output written means the library was loaded and the device opened.
    const bool playing = WaitFor([&] { return FileSize(disk) >= 4096; }, std::chrono::seconds(60));
    EXPECT_TRUE(LibraryFiles().empty());
    kill(pid, SIGTERM);
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    EXPECT_TRUE(playing);
    EXPECT_TRUE(WIFEXITED(status)) << status;  // the signal only asks the main loop to end
    EXPECT_TRUE(LibraryFiles().empty());
    std::remove(disk.c_str());
}

}  // namespace
