// The generator and the packer give the same bytes on every run.
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "tests/content/image_probe.h"

// POSIX leaves this declaration to the program. RunProgram hands it to the child, so both programs
// run with the test's own environment.
extern char** environ;

namespace {

namespace fs = std::filesystem;

// Takes the arguments by value because argv needs writable char pointers into strings that stay
// alive until the spawn. args[0] must be a full path, since posix_spawn does not search PATH.
// Gives the exit code, or -1 when the start or the wait fails or a signal ended the child, so
// comparing with 0 covers all of these.
int RunProgram(std::vector<std::string> args) {
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_t pid;
    if (posix_spawn(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0) return -1;
    int status = 0;
    if (waitpid(pid, &status, 0) != pid || !WIFEXITED(status)) return -1;
    return WEXITSTATUS(status);
}

TEST(Generator, ASecondRunGivesTheSameFilesAndArchives) {
    const char* tmp = std::getenv("TMPDIR");
    fs::create_directories(tmp ? tmp : "/tmp");
    std::string pattern = std::string(tmp ? tmp : "/tmp") + "/content-XXXXXX";
    // mkdtemp overwrites the six X characters in place, so from here on pattern holds the real
    // directory name.
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    const fs::path out = pattern;
    ASSERT_EQ(RunProgram({TV_BINARY_DIR "/content/tindervale-content", out.string()}), 0);

    const fs::path built = TV_ASSETS_DIR;
    size_t files = 0;
    for (const char* tree : {"main", "overlay", "resources"}) {
        for (const auto& entry : fs::recursive_directory_iterator(built / tree)) {
            const fs::path rel = fs::relative(entry.path(), built);
            ASSERT_EQ(fs::is_directory(out / rel), entry.is_directory()) << rel;
            if (entry.is_directory()) continue;
            ++files;
            ASSERT_EQ(probe::ReadBytes((out / rel).string()), probe::ReadBytes(entry.path().string())) << rel;
        }
        // Nothing extra either.
        for (const auto& entry : fs::recursive_directory_iterator(out / tree))
            ASSERT_TRUE(fs::exists(built / fs::relative(entry.path(), out))) << entry.path();
    }
    // A floor on the count, so that nearly empty trees cannot pass by having little to compare.
    EXPECT_GT(files, 35u);
    for (const char* archive : {"main", "overlay"}) {
        const std::string rar = (out / (std::string(archive) + ".rar")).string();
        // Packs the fresh tree, not the built one, so a difference in either step shows in the
        // archive bytes.
        ASSERT_EQ(RunProgram({TV_BINARY_DIR "/tools/tindervale-archive", "pack", rar, (out / archive).string()}), 0);
        EXPECT_EQ(probe::ReadBytes(rar), probe::ReadBytes((built / (std::string(archive) + ".rar")).string())) << archive;
    }
    fs::remove_all(out);
}

}  // namespace
