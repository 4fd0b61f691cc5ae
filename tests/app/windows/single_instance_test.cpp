// The one-copy rule on Windows, with real processes: copies of this program named
// "Tindervale.scr" in a folder of their own. A copy started with "--hold" waits for the test
// to release it; one started with "--check" runs the start-up's check and says whether the
// check let it go on.
#include <windows.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "app/app.h"

namespace {

namespace fs = std::filesystem;

constexpr int kCheckPassed = 7;  // the check returned: no other copy counted

struct Copy {
    PROCESS_INFORMATION process{};
    bool Start(const fs::path& program, const std::string& arguments) {
        STARTUPINFOA startup{};
        startup.cb = sizeof startup;
        std::string line = "\"" + program.string() + "\" " + arguments;
        return CreateProcessA(program.string().c_str(), line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                              &startup, &process) != 0;
    }
    DWORD Wait() {
        WaitForSingleObject(process.hProcess, 60'000);
        DWORD code = 0xFFFF;
        GetExitCodeProcess(process.hProcess, &code);
        CloseHandle(process.hProcess);
        CloseHandle(process.hThread);
        return code;
    }
};

class SingleInstance : public ::testing::Test {
protected:
    void SetUp() override {
        char self[MAX_PATH + 1];
        GetModuleFileNameA(nullptr, self, sizeof self);
        folder_ = fs::temp_directory_path() / ("tindervale-copies-" + std::to_string(GetCurrentProcessId()));
        fs::create_directories(folder_);
        saver_ = folder_ / "Tindervale.scr";
        fs::copy_file(self, saver_, fs::copy_options::overwrite_existing);
        fs::copy_file(self, folder_ / "Other.scr", fs::copy_options::overwrite_existing);
        release_ = CreateEventA(nullptr, TRUE, FALSE, nullptr);
        started_ = CreateEventA(nullptr, TRUE, FALSE, nullptr);
        SetHandleInformation(release_, HANDLE_FLAG_INHERIT, 0);
    }
    void TearDown() override {
        CloseHandle(release_);
        CloseHandle(started_);
        std::error_code ignored;
        fs::remove_all(folder_, ignored);
    }
    // Names the events by this process's id so a copy can open them.
    std::string EventArguments() const {
        return std::to_string(GetCurrentProcessId()) + " " +
               std::to_string(reinterpret_cast<uintptr_t>(release_)) + " " +
               std::to_string(reinterpret_cast<uintptr_t>(started_));
    }
    fs::path folder_, saver_;
    HANDLE release_ = nullptr, started_ = nullptr;
};

TEST_F(SingleInstance, ASecondCopyOfTheSameNameEndsWithZeroAndAnotherNameDoesNot) {
    Copy alone;
    ASSERT_TRUE(alone.Start(saver_, "--check"));
    EXPECT_EQ(alone.Wait(), DWORD(kCheckPassed));  // only itself in the list

    Copy holder;
    ASSERT_TRUE(holder.Start(saver_, "--hold " + EventArguments()));
    ASSERT_EQ(WaitForSingleObject(started_, 60'000), WAIT_OBJECT_0);

    Copy second;
    ASSERT_TRUE(second.Start(saver_, "--check"));
    EXPECT_EQ(second.Wait(), 0u);
    Copy differentlyNamed;
    ASSERT_TRUE(differentlyNamed.Start(folder_ / "Other.scr", "--check"));
    EXPECT_EQ(differentlyNamed.Wait(), DWORD(kCheckPassed));

    SetEvent(release_);
    EXPECT_EQ(holder.Wait(), 0u);
}

// A copy's part: hold until released, or run the check.
int RunCopy(int argc, char** argv) {
    const std::string mode = argv[1];
    if (mode == "--check") {
        CheckSingleInstance();
        return kCheckPassed;
    }
    if (mode == "--hold" && argc == 5) {
        HANDLE parent = OpenProcess(PROCESS_DUP_HANDLE, FALSE, DWORD(std::stoul(argv[2])));
        HANDLE release = nullptr, started = nullptr;
        DuplicateHandle(parent, reinterpret_cast<HANDLE>(std::stoull(argv[3])), GetCurrentProcess(), &release, 0,
                        FALSE, DUPLICATE_SAME_ACCESS);
        DuplicateHandle(parent, reinterpret_cast<HANDLE>(std::stoull(argv[4])), GetCurrentProcess(), &started, 0,
                        FALSE, DUPLICATE_SAME_ACCESS);
        SetEvent(started);
        WaitForSingleObject(release, 60'000);
        return 0;
    }
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc > 1 && argv[1][0] == '-' && argv[1][1] == '-' && std::string(argv[1]).rfind("--gtest", 0) != 0) {
        return RunCopy(argc, argv);
    }
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
