#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "os/os.h"

namespace {

std::string ReadAll(const std::filesystem::path& path) {
    // Binary mode keeps the CR LF pairs as they were written.
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

TEST(Log, LinesEndWithCrLfAndASecondOpenEmptiesTheFile) {
    auto path = std::filesystem::temp_directory_path() / "tindervale-log-test.txt";
    os::OpenLog(path.string());
    os::LogLine("Starting...");
    os::LogLine("Max fps: " + os::FormatNumber(59.5));
    os::CloseLog();
    EXPECT_EQ(ReadAll(path), "Starting...\r\nMax fps: 59.5\r\n");

    os::OpenLog(path.string());
    os::LogLine("again");
    os::CloseLog();
    EXPECT_EQ(ReadAll(path), "again\r\n");
    std::filesystem::remove(path);
}

// Opening closes the log that was open, and a path that cannot be written leaves it closed:
// what follows goes nowhere, the earlier file keeps what it had.
TEST(Log, AnEmptyOrUnwritablePathDropsEverything) {
    auto path = std::filesystem::temp_directory_path() / "tindervale-log-drop-test.txt";
    os::OpenLog(path.string());
    os::LogLine("kept");
    os::OpenLog("");
    os::LogLine("nowhere");
    os::OpenLog("/nonexistent-dir/x/log.txt");
    os::LogLine("nowhere");
    os::CloseLog();
    EXPECT_EQ(ReadAll(path), "kept\r\n");
    EXPECT_FALSE(std::filesystem::exists("/nonexistent-dir"));
    std::filesystem::remove(path);
}

TEST(Log, NumbersHaveUpToSixSignificantDigits) {
    EXPECT_EQ(os::FormatNumber(3), "3");
    EXPECT_EQ(os::FormatNumber(10000), "10000");
    EXPECT_EQ(os::FormatNumber(1.0 / 3), "0.333333");
    // Six digits round 1234567 to 1.23457 and switch to an exponent.
    EXPECT_EQ(os::FormatNumber(1234567), "1.23457e+06");
}

}  // namespace
