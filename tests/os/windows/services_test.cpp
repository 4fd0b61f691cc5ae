// The Windows backend of os/ against the services themselves, under wine in a prefix of
// the test's own.
#include <windows.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>

#include "os/os.h"

namespace {

namespace fs = std::filesystem;

std::string ReadAll(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

fs::path TempFolder() {
    char folder[MAX_PATH + 1];
    GetTempPathA(sizeof folder, folder);
    return folder;
}

// The names of the temporary folder's files that start with `prefix`.
std::set<std::string> TempFiles(const std::string& prefix) {
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(TempFolder())) {
        const std::string name = entry.path().filename().string();
        if (name.rfind(prefix, 0) == 0) names.insert(name);
    }
    return names;
}

// ---------------------------------------------------------------------------- resources
TEST(Resources, AreFoundByTypeWithoutRegardToCaseAndById) {
    const os::ResourceEntry* text = os::FindEmbeddedResource("CustomData", 901);
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(text->begin), size_t(text->end - text->begin)),
              ReadAll(TV_SOURCE_DIR "/tests/fixtures/hello.txt"));
    EXPECT_EQ(os::FindEmbeddedResource("CUSTOMDATA", 901), text);  // the same record again
    const os::ResourceEntry* picture = os::FindEmbeddedResource("mediadata", 902);
    ASSERT_NE(picture, nullptr);
    EXPECT_EQ(size_t(picture->end - picture->begin), fs::file_size(TV_SOURCE_DIR "/tests/fixtures/pixel_rgba.tga"));
    EXPECT_EQ(os::FindEmbeddedResource("CUSTOMDATA", 902), nullptr);  // the id under another type
    EXPECT_EQ(os::FindEmbeddedResource("CUSTOMDATA", 152), nullptr);
    EXPECT_EQ(os::FindEmbeddedResource("CUSTOMDATA", 0), nullptr);
    EXPECT_EQ(os::FindEmbeddedResource("CUSTOMDATA", 0x10000 + 901), nullptr);  // not 16 bits
}

// The resource compiler keeps a bitmap under the system's bitmap type and drops its file
// header: the look-up by name still gives the whole file, as on Linux.
TEST(Resources, ABitmapIsTheWholeFile) {
    const os::ResourceEntry* bitmap = os::FindEmbeddedResource("Bitmap", 903);
    ASSERT_NE(bitmap, nullptr);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(bitmap->begin), size_t(bitmap->end - bitmap->begin)),
              ReadAll(TV_SOURCE_DIR "/tests/fixtures/palette_3x2.bmp"));
    EXPECT_EQ(os::FindEmbeddedResource("BITMAP", 903), bitmap);  // the same record again
    EXPECT_EQ(os::FindEmbeddedResource("BITMAP", 901), nullptr);
}

// ---------------------------------------------------------------------------- clocks
TEST(Clocks, TheCounterAndTheTimerAreTheSystemsAndSleepReachesItsMark) {
    const int64_t frequency = os::PerformanceFrequency();
    LARGE_INTEGER system{};
    QueryPerformanceFrequency(&system);
    EXPECT_EQ(frequency, system.QuadPart);
    int64_t before = 0, after = 0;
    ASSERT_TRUE(os::ReadPerformanceCounter(&before));
    const uint32_t ticks = os::MillisecondTicks();
    const int64_t mark = before + frequency / 50;  // 20 ms on
    os::SleepUntil(mark);
    ASSERT_TRUE(os::ReadPerformanceCounter(&after));
    EXPECT_GE(after, mark);
    EXPECT_LE(uint32_t(GetTickCount() - ticks), 10'000u);  // the same timer, not another
    os::SleepUntil(before);  // a mark already passed: at once
}

TEST(Clocks, TheLocalTimeIsTheSystemsAndAFakeReplacesIt) {
    SYSTEMTIME before;
    GetLocalTime(&before);
    const os::SystemTime now = os::ReadLocalTime();
    SYSTEMTIME after;
    GetLocalTime(&after);
    EXPECT_TRUE(now.year == before.wYear || now.year == after.wYear);
    EXPECT_TRUE(now.day == before.wDay || now.day == after.wDay);
    EXPECT_TRUE(now.dayOfWeek == before.wDayOfWeek || now.dayOfWeek == after.wDayOfWeek);
    EXPECT_TRUE(now.minute == before.wMinute || now.minute == after.wMinute);
    os::SetLocalTimeSource([] { return os::SystemTime{2006, 1, 2, 31, 12, 0, 0, 0}; });
    EXPECT_EQ(os::ReadLocalTime().year, 2006);
    os::SetLocalTimeSource(nullptr);
    EXPECT_GE(os::ReadLocalTime().year, 2024);
}

// ---------------------------------------------------------------------------- temporary files
TEST(TempFiles, AreMadeInTheSystemsFolderWithThePrefixAndRemoved) {
    const std::string path = os::CreateTempFile("bas");
    ASSERT_FALSE(path.empty());
    const fs::path file(path);
    EXPECT_EQ((file.parent_path() / "").string(), TempFolder().string());
    EXPECT_EQ(file.filename().string().rfind("bas", 0), 0u);
    EXPECT_EQ(file.extension(), ".tmp");
    EXPECT_EQ(fs::file_size(file), 0u);  // made empty, so no other program can take the name
    ASSERT_TRUE(os::WriteWholeFile(path, "MZ\0\1", 4));
    EXPECT_EQ(ReadAll(file), std::string("MZ\0\1", 4));
    os::RemoveFile(path);
    EXPECT_FALSE(fs::exists(file));
    EXPECT_FALSE(os::WriteWholeFile(path, "x", 1));  // only a file CreateTempFile made
}

TEST(TempFiles, ALibraryLoadedFromBytesLeavesNoFileBehindEitherWay) {
    const std::set<std::string> before = TempFiles("bas");
    // Not a library: refused, and its file is gone at once.
    EXPECT_EQ(os::OpenLibraryFromBytes(reinterpret_cast<const unsigned char*>("not a library"), 13), nullptr);
    EXPECT_EQ(TempFiles("bas"), before);

    // A library of the system's, copied: loaded, its entry points found, and its file gone
    // once it is closed.
    char system[MAX_PATH + 1];
    GetSystemDirectoryA(system, sizeof system);
    const std::string bytes = ReadAll(fs::path(system) / "version.dll");
    ASSERT_FALSE(bytes.empty());
    void* library = os::OpenLibraryFromBytes(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size());
    ASSERT_NE(library, nullptr);
    EXPECT_EQ(TempFiles("bas").size(), before.size() + 1);
    EXPECT_NE(os::LibrarySymbol(library, "GetFileVersionInfoSizeA"), nullptr);
    EXPECT_EQ(os::LibrarySymbol(library, "NoSuchEntryPoint"), nullptr);
    os::CloseLibrary(library);
    EXPECT_EQ(TempFiles("bas"), before);
}

// ---------------------------------------------------------------------------- texts and screens
TEST(Texts, CodePage1251BecomesUtf8AndItsHoleAQuestionMark) {
    EXPECT_EQ(os::Cp1251ToUtf8("\xcd\xe5 \xed\xe0\xe9\xe4\xe5\xed"), "\xd0\x9d\xd0\xb5 \xd0\xbd\xd0\xb0\xd0\xb9\xd0\xb4\xd0\xb5\xd0\xbd");
    EXPECT_EQ(os::Cp1251ToUtf8("a\x98z"), "a?z");
    EXPECT_EQ(os::Cp1251ToUtf8(""), "");
}

TEST(Screens, ThePrimaryMonitorIsTheScreensSize) {
    const std::vector<os::Monitor> monitors = os::ListMonitors();
    ASSERT_FALSE(monitors.empty());
    const os::Monitor primary = os::PrimaryMonitor(monitors);
    EXPECT_TRUE(primary.primary);
    const os::ScreenSize screen = os::PrimaryScreenSize();
    EXPECT_EQ(screen.width, primary.width);
    EXPECT_EQ(screen.height, primary.height);
}

}  // namespace
