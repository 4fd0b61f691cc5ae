#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "settings/settings.h"

namespace fs = std::filesystem;

namespace {

// Every entry of the text, read until the end of the file; a file that does not open gives
// one entry saying so.
std::vector<std::string> ReadAll(std::string_view bytes) {
    StringsFile file;
    if (!OpenStrings(file, {reinterpret_cast<const uint8_t*>(bytes.data()), uint32_t(bytes.size())})) {
        ADD_FAILURE() << "the strings file did not open";
        return {"(not opened)"};
    }
    std::vector<std::string> entries;
    for (int i = 0; i < 50; ++i) {  // bounded: a reader stuck at the end fails instead of hanging
        std::string entry = ReadEntry(file);
        // An empty entry alone is no sign of the end, since a key line followed directly by
        // another key gives one too. Only together with the end-of-file flag does it stop the
        // loop.
        if (entry.empty() && std::feof(file.stream)) break;
        entries.push_back(entry);
    }
    CloseStrings(file);
    return entries;
}

TEST(StringsFile, TheShippedFileGivesTheCaptionsInDialogOrder) {
    const char* captions[] = {
        "Tindervale Configuration", "Video Mode", "Sound Control", "Graphics", "Products",
        "Misc Options", "Use Desktop Settings", "Enable Music", "Volume", "Gamma Control:",
        "Visit our official web-site for more great 3D screensavers", "Visit...", "Restore Defaults",
        "OK", "Cancel", "Show FPS", "Exit on Mouse Move", "Show Time", "24h format", "12h format",
    };
    StringsFile file;
    ASSERT_TRUE(OpenStrings(file));
    fs::path copy = file.path;
#ifdef _WIN32
    // The system's folder, and the three letters of the prefix that its call keeps.
    EXPECT_EQ((copy.parent_path() / "").string(), (fs::temp_directory_path() / "").string());
    EXPECT_EQ(copy.filename().string().rfind("tex", 0), 0u);
#else
    const char* tmp = std::getenv("TMPDIR");
    EXPECT_EQ(copy.parent_path(), fs::path(tmp && *tmp ? tmp : "/tmp"));
    EXPECT_EQ(copy.filename().string().rfind("text", 0), 0u);
#endif
    EXPECT_TRUE(fs::exists(copy));

    ReadEntry(file);  // the first entry goes with the byte-order mark
    for (const char* caption : captions) EXPECT_EQ(ReadEntry(file), std::string(" ") + caption);
    EXPECT_EQ(ReadEntry(file), "");  // the closing "#" line was the last
    CloseStrings(file);
    EXPECT_FALSE(fs::exists(copy));
    EXPECT_EQ(file.stream, nullptr);
    EXPECT_EQ(ReadEntry(file), "");
}

TEST(StringsFile, EntriesJoinTheirLinesAndKeepTheLowByteOfEachCharacter) {
    const std::string bom = "\xef\xbb\xbf";
    const std::string start = bom + "#first#\r\n#k#\r\n";  // the mark keeps "#first#" from being a key
    const std::string first = " \xff#first#";
    // The mark U+FEFF leaves its low byte 0xFF. Likewise U+0100 becomes 0x00, U+20AC becomes 0xAC
    // and U+1F642 becomes 0x42, 'B'. The expected string with the zero byte needs its explicit
    // length of 8, or it would end at that byte.
    struct Case {
        const char* what;
        std::string bytes;
        std::vector<std::string> entries;
    } cases[] = {
        {"lines joined by blanks", start + "a\r\nb\r\n#\r\n", {first, " a b"}},
        {"an empty line adds a blank", start + "\r\nx\r\n#\r\n", {first, "  x"}},
        {"an entry without text", start + "#e#\r\nz\r\n#\r\n", {first, "", " z"}},
        {"the mark alone makes no key", bom + "#k#\r\na\r\n#\r\n", {" \xff#k# a"}},
        {"without the mark texts shift", "#k1#\r\nA\r\n#k2#\r\nB\r\n#\r\n", {"", " A", " B"}},
        {"above U+00FF", start + "\xc4\x80|\xe2\x82\xac|\xc3\xa9|\xf0\x9f\x99\x82\r\n#",
         {first, std::string(" \0|\xac|\xe9|B", 8)}},
        {"stray continuation byte", start + "\xa9\r\n#", {first, " )"}},
        {"lone CR stays in the line", start + "a\rb\r\n#", {first, " a\rb"}},
        {"last line without an end", start + "last", {first, " last"}},
        {"sequence cut by the end", start + "ab\xe2\x82", {first, " ab"}},
        {"empty resource", "", {}},
    };
    for (const Case& c : cases) EXPECT_EQ(ReadAll(c.bytes), c.entries) << c.what;
}

}  // namespace
