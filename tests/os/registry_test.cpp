#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>

#include "os/os.h"

namespace fs = std::filesystem;

namespace {

constexpr std::string_view kKey = "Software\\Quorvane\\Tindervale";
constexpr const char* kSection = "[HKEY_CURRENT_USER\\Software\\Quorvane\\Tindervale]";

// Every test gets its own empty configuration folder.
class Registry : public ::testing::Test {
protected:
    // The folder is named after the test, so tests do not see each other's files, and leftovers of
    // an earlier run are removed. It is not created here: the store has to do that, and one test
    // relies on it staying absent.
    void SetUp() override {
        const char* base = std::getenv("XDG_CONFIG_HOME");
        saved_ = base ? base : "";
        fs::path parent = (base && *base) ? fs::path(base) : fs::temp_directory_path();
        root_ = parent / ("registry-" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
        fs::remove_all(root_);
        setenv("XDG_CONFIG_HOME", root_.c_str(), 1);
    }
    // A variable that was unset comes back as an empty one, which SetUp treats alike.
    void TearDown() override {
        fs::remove_all(root_);
        setenv("XDG_CONFIG_HOME", saved_.c_str(), 1);
    }

    fs::path Folder() const { return root_ / "Quorvane" / "Tindervale"; }
    fs::path File() const { return Folder() / "registry.reg"; }

    // Makes missing parent folders first. The stream is a temporary, so the text is written out
    // and the file closed by the end of the statement.
    void WriteFile(const fs::path& path, std::string_view text) {
        fs::create_directories(path.parent_path());
        std::ofstream(path, std::ios::binary) << text;
    }
    static std::string ReadFile(const fs::path& path) {
        std::ifstream in(path, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), {}};
    }

    static int32_t Set(std::string_view name, uint32_t value) {
        os::RegistryHandle key = nullptr;
        int32_t rc = os::CreateRegistryKey(os::kCurrentUserKey, kKey, os::reg::WriteAccess, &key);
        if (rc != os::reg::Ok) return rc;
        const uint8_t data[4] = {uint8_t(value), uint8_t(value >> 8), uint8_t(value >> 16), uint8_t(value >> 24)};
        rc = os::SetRegistryValue(key, name, os::reg::Dword, data, 4);
        os::CloseRegistryKey(key);
        return rc;
    }
    static std::optional<uint32_t> Get(std::string_view name) {
        os::RegistryHandle key = nullptr;
        if (os::OpenRegistryKey(os::kCurrentUserKey, kKey, os::reg::ReadAccess, &key) !=
            os::reg::Ok) {
            return std::nullopt;
        }
        uint8_t data[4] = {};
        uint32_t size = 4, type = 0;
        int32_t rc = os::QueryRegistryValue(key, name, &type, data, &size);
        os::CloseRegistryKey(key);
        if (rc != os::reg::Ok) return std::nullopt;
        EXPECT_EQ(type, os::reg::Dword);
        EXPECT_EQ(size, 4u);
        return uint32_t(data[0]) | uint32_t(data[1]) << 8 | uint32_t(data[2]) << 16 | uint32_t(data[3]) << 24;
    }

    fs::path root_;
    std::string saved_;
};

mode_t Mode(const fs::path& path) {
    struct stat info {};
    stat(path.c_str(), &info);
    // Keeps only the permission bits, without the file type.
    return info.st_mode & 0777;
}

TEST_F(Registry, ValuesRoundTripThroughARegedit4File) {
    EXPECT_FALSE(Get("Resolution:"));
    ASSERT_EQ(Set("Resolution:", 10), os::reg::Ok);
    ASSERT_EQ(Set("Gamma:", 3), os::reg::Ok);
    ASSERT_EQ(Set("Big:", 0xFFFFFFFFu), os::reg::Ok);
    ASSERT_EQ(Set("gamma:", 2), os::reg::Ok);  // names ignore case: replaces Gamma:

    EXPECT_EQ(ReadFile(File()), std::string("REGEDIT4\n\n") + kSection +
                                    "\n\"Resolution:\"=dword:0000000a\n\"gamma:\"=dword:00000002\n"
                                    "\"Big:\"=dword:ffffffff\n");
    EXPECT_EQ(Get("Resolution:"), 10u);
    EXPECT_EQ(Get("GAMMA:"), 2u);
    EXPECT_EQ(Get("Big:"), 0xFFFFFFFFu);
    EXPECT_FALSE(Get("Fps:"));

    // Private folders and file, and no temporary file left behind by the atomic replace.
    for (const fs::path& folder : {root_, root_ / "Quorvane", Folder()}) EXPECT_EQ(Mode(folder), 0700u) << folder;
    EXPECT_EQ(Mode(File()), 0600u);
    EXPECT_EQ(std::distance(fs::directory_iterator(Folder()), fs::directory_iterator()), 1);
}

TEST_F(Registry, CallsAnswerLikeTheirWindowsCounterparts) {
    os::RegistryHandle key = reinterpret_cast<os::RegistryHandle>(1);
    EXPECT_EQ(os::OpenRegistryKey(os::kCurrentUserKey, kKey, os::reg::ReadAccess, &key),
              os::reg::NotFound);
    EXPECT_EQ(key, nullptr);

    ASSERT_EQ(Set("Gamma:", 3), os::reg::Ok);
    ASSERT_EQ(os::OpenRegistryKey(os::kCurrentUserKey, kKey, os::reg::ReadAccess, &key),
              os::reg::Ok);
    uint32_t type = 0, size = 0;
    EXPECT_EQ(os::QueryRegistryValue(key, "Gamma:", &type, nullptr, &size), os::reg::Ok);
    EXPECT_EQ(type, os::reg::Dword);
    EXPECT_EQ(size, 4u);
    uint8_t small[2] = {};
    size = 2;
    EXPECT_EQ(os::QueryRegistryValue(key, "Gamma:", nullptr, small, &size), os::reg::MoreData);
    EXPECT_EQ(size, 4u);
    EXPECT_EQ(os::QueryRegistryValue(key, "Missing:", nullptr, nullptr, &size), os::reg::NotFound);
    const uint8_t one[4] = {1, 0, 0, 0};
    EXPECT_EQ(os::SetRegistryValue(key, "Gamma:", os::reg::Dword, one, 4),
              os::reg::AccessDenied);  // read-only
    EXPECT_EQ(os::CloseRegistryKey(key), os::reg::Ok);
    EXPECT_EQ(os::CloseRegistryKey(key), os::reg::InvalidHandle);
    EXPECT_EQ(os::QueryRegistryValue(key, "Gamma:", nullptr, nullptr, &size),
              os::reg::InvalidHandle);

    ASSERT_EQ(os::CreateRegistryKey(os::kCurrentUserKey, kKey, os::reg::AllAccess, &key),
              os::reg::Ok);
    EXPECT_EQ(os::SetRegistryValue(key, "Gamma:", 1 /* REG_SZ */, one, 4),
              os::reg::InvalidParameter);
    EXPECT_EQ(os::SetRegistryValue(key, "Gamma:", os::reg::Dword, one, 2),
              os::reg::InvalidParameter);
    EXPECT_EQ(os::SetRegistryValue(key, "Two\nlines", os::reg::Dword, one, 4),
              os::reg::InvalidParameter);
    EXPECT_EQ(os::SetRegistryValue(key, "Gamma:", os::reg::Dword, one, 4), os::reg::Ok);
    os::CloseRegistryKey(key);
    EXPECT_EQ(Get("Gamma:"), 1u);

    // A created key exists before it has values; a sub-key opens relative to its parent.
    os::RegistryHandle vendor = nullptr, product = nullptr;
    ASSERT_EQ(os::CreateRegistryKey(os::kCurrentUserKey, "Software\\Quorvane\\Other",
                                    os::reg::WriteAccess, &key),
              os::reg::Ok);
    os::CloseRegistryKey(key);
    ASSERT_EQ(os::OpenRegistryKey(os::kCurrentUserKey, "Software\\Quorvane", os::reg::ReadAccess,
                                  &vendor),
              os::reg::Ok);
    ASSERT_EQ(os::OpenRegistryKey(vendor, "Tindervale", os::reg::ReadAccess, &product),
              os::reg::Ok);
    EXPECT_EQ(os::QueryRegistryValue(product, "Gamma:", nullptr, nullptr, &size), os::reg::Ok);
    os::CloseRegistryKey(product);
    os::CloseRegistryKey(vendor);
    EXPECT_TRUE(fs::exists(root_ / "Quorvane" / "Other" / "registry.reg"));
}

TEST_F(Registry, KeysThatWouldLeaveTheConfigFolderAreRefused) {
    for (std::string_view sub : {"Software\\..\\..\\Escape", "Software\\a/b", "Software", "Other\\Vendor",
                                 "Software\\\\Vendor", "Software\\Vendor\\", "\\Software\\Vendor", ""}) {
        os::RegistryHandle key = nullptr;
        EXPECT_EQ(os::CreateRegistryKey(os::kCurrentUserKey, sub, os::reg::WriteAccess, &key),
                  os::reg::AccessDenied)
            << sub;
        EXPECT_EQ(os::OpenRegistryKey(os::kCurrentUserKey, sub, os::reg::ReadAccess, &key),
                  os::reg::NotFound)
            << sub;
    }
    EXPECT_FALSE(fs::exists(root_));
    EXPECT_FALSE(fs::exists(root_.parent_path() / "Escape"));

    // A file where a folder belongs makes the key impossible to create, without harm.
    WriteFile(root_ / "Quorvane", "not a folder");
    EXPECT_EQ(Set("Gamma:", 3), os::reg::AccessDenied);
    EXPECT_EQ(ReadFile(root_ / "Quorvane"), "not a folder");
}

TEST_F(Registry, DamagedFilesAndOtherTypesReadAsAbsent) {
    const std::string head = std::string("REGEDIT4\n\n") + kSection + "\n";
    // One file text and the value that Get should find in it; nullopt means the value counts as
    // absent.
    struct Case {
        const char* what;
        std::string text;
        std::optional<uint32_t> gamma;
    } cases[] = {
        {"valid", head + "\"Gamma:\"=dword:00000003\n", 3},
        {"CR LF, upper case, blanks", "REGEDIT4\r\n\r\n[hkey_current_user\\software\\quorvane\\tindervale]\r\n"
                                      "  \"Gamma:\" = DWORD:0000000A\r\n", 10},
        {"later definition wins", head + "\"Gamma:\"=dword:00000001\n\"Gamma:\"=dword:00000002\n", 2},
        {"empty file", "", std::nullopt},
        {"truncated header", "REGED", std::nullopt},
        {"no header", std::string(kSection) + "\n\"Gamma:\"=dword:00000003\n", std::nullopt},
        {"nine digits", head + "\"Gamma:\"=dword:000000003\n", std::nullopt},
        {"one digit, by hand", head + "\"Gamma:\"=dword:2\n", 2},
        {"five digits", head + "\"Gamma:\"=dword:1000a\n", 0x1000a},
        {"no digits", head + "\"Gamma:\"=dword:\n", std::nullopt},
        {"not hex", head + "\"Gamma:\"=dword:0000000g\n", std::nullopt},
        {"string value", head + "\"Gamma:\"=\"3\"\n", std::nullopt},
        {"binary value", head + "\"Gamma:\"=hex:03,00,00,00\n", std::nullopt},
        {"redefined as string", head + "\"Gamma:\"=dword:00000003\n\"Gamma:\"=\"3\"\n", std::nullopt},
        {"unclosed name", head + "\"Gamma:=dword:00000003\n", std::nullopt},
        {"other section", "REGEDIT4\n[HKEY_CURRENT_USER\\Software\\Other]\n\"Gamma:\"=dword:00000003\n", std::nullopt},
        {"before any section", "REGEDIT4\n\"Gamma:\"=dword:00000003\n", std::nullopt},
        {"zero byte", head + std::string("\"Gamma:\"=dword:00000003\n\0", 25), std::nullopt},
    };
    // One to eight hex digits are accepted, nine are not. The last definition decides even when it
    // is not a DWORD, so a later string hides an earlier number. In the last case the explicit
    // length of 25 counts the zero byte, which a plain literal would lose.
    for (const Case& c : cases) {
        // The same file is overwritten for each case, so Get has to notice the new text every
        // time.
        WriteFile(File(), c.text);
        EXPECT_EQ(Get("Gamma:"), c.gamma) << c.what;
    }
}

TEST_F(Registry, WritesKeepLinesTheStoreDoesNotUnderstand) {
    WriteFile(File(),
              "REGEDIT4\r\n; written by hand\r\n\r\n"
              "[HKEY_CURRENT_USER\\Software\\Other]\r\n\"Gamma:\"=dword:00000001\r\n\r\n" +
                  std::string(kSection) + "\r\n\"Title\"=\"kept\"\r\n\"Gamma:\"=\"wrong type\"\r\n@=hex:01\r\n\r\n"
                  "[HKEY_CURRENT_USER\\Software\\Later]\r\n");
    ASSERT_EQ(Set("Gamma:", 3), os::reg::Ok);
    ASSERT_EQ(Set("Resolution:", 10), os::reg::Ok);
    EXPECT_EQ(ReadFile(File()),
              "REGEDIT4\n; written by hand\n\n"
              "[HKEY_CURRENT_USER\\Software\\Other]\n\"Gamma:\"=dword:00000001\n\n" +
                  std::string(kSection) + "\n\"Title\"=\"kept\"\n\"Gamma:\"=dword:00000003\n@=hex:01\n"
                  "\"Resolution:\"=dword:0000000a\n\n[HKEY_CURRENT_USER\\Software\\Later]\n");
}

TEST_F(Registry, ADamagedFileIsReplacedAndKeptAside) {
    WriteFile(File(), "REGEDT4\n\"Gamma:\"=dword:00000001\n");
    ASSERT_EQ(Set("Gamma:", 3), os::reg::Ok);
    EXPECT_EQ(ReadFile(File()), std::string("REGEDIT4\n\n") + kSection + "\n\"Gamma:\"=dword:00000003\n");
    EXPECT_EQ(ReadFile(Folder() / "registry.reg.bad"), "REGEDT4\n\"Gamma:\"=dword:00000001\n");

    // Too large to be ours: replaced as well, the old file kept whole.
    std::string huge(2 << 20, 'x');
    WriteFile(File(), huge);
    EXPECT_FALSE(Get("Gamma:"));
    ASSERT_EQ(Set("Gamma:", 1), os::reg::Ok);
    EXPECT_EQ(Get("Gamma:"), 1u);
    EXPECT_EQ(fs::file_size(Folder() / "registry.reg.bad"), huge.size());
}

}  // namespace

namespace {

using namespace std::chrono_literals;

TEST_F(Registry, ASpecialFileAtThePathNeverBlocks) {
    // Opening a FIFO for reading waits for a writer that never comes.
    fs::create_directories(Folder());
    ASSERT_EQ(mkfifo(File().c_str(), 0600), 0);
    EXPECT_FALSE(Get("Gamma:"));
    ASSERT_EQ(Set("Gamma:", 3), os::reg::Ok);
    EXPECT_TRUE(fs::is_regular_file(File()));
    EXPECT_EQ(Get("Gamma:"), 3u);
}

TEST_F(Registry, TemporariesOfKilledWritersAreRemoved) {
    fs::create_directories(Folder());
    const fs::path stale = Folder() / ".registry.Ab12Cd", live = Folder() / ".registry.Ef34Gh";
    WriteFile(stale, "half a file");
    WriteFile(live, "being written");
    fs::last_write_time(stale, fs::file_time_type::clock::now() - 1h);
    const fs::path mine = Folder() / ".registry.notes";  // not a name the store makes
    WriteFile(mine, "kept");
    fs::last_write_time(mine, fs::file_time_type::clock::now() - 1h);

    ASSERT_EQ(Set("Gamma:", 3), os::reg::Ok);
    EXPECT_FALSE(fs::exists(stale));
    EXPECT_TRUE(fs::exists(live)) << "a writer may still be at work on it";
    EXPECT_TRUE(fs::exists(mine));
}

TEST_F(Registry, TheLastThreeDamagedFilesAreKept) {
    for (int i = 1; i <= 4; ++i) {
        WriteFile(File(), "damaged " + std::to_string(i));
        ASSERT_EQ(Set("Gamma:", 3), os::reg::Ok);
    }
    EXPECT_EQ(ReadFile(Folder() / "registry.reg.bad"), "damaged 4");
    EXPECT_EQ(ReadFile(Folder() / "registry.reg.bad.1"), "damaged 3");
    EXPECT_EQ(ReadFile(Folder() / "registry.reg.bad.2"), "damaged 2");
    EXPECT_EQ(std::distance(fs::directory_iterator(Folder()), fs::directory_iterator()), 4);
}

TEST_F(Registry, AFileThatIsALinkHasItsTargetReplaced) {
    // A dotfiles folder elsewhere, linked in by a relative link.
    const fs::path dotfiles = root_ / "dotfiles";
    fs::create_directories(dotfiles);
    fs::create_directories(Folder());
    WriteFile(dotfiles / "tindervale.reg", std::string("REGEDIT4\n\n") + kSection + "\n\"Gamma:\"=dword:00000001\n");
    fs::create_symlink("../../dotfiles/tindervale.reg", File());

    EXPECT_EQ(Get("Gamma:"), 1u);
    ASSERT_EQ(Set("Gamma:", 3), os::reg::Ok);
    EXPECT_TRUE(fs::is_symlink(File()));
    EXPECT_EQ(Get("Gamma:"), 3u);
    EXPECT_NE(ReadFile(dotfiles / "tindervale.reg").find("\"Gamma:\"=dword:00000003"), std::string::npos);
    EXPECT_EQ(std::distance(fs::directory_iterator(dotfiles), fs::directory_iterator()), 1) << "no temporary left";

    // A link whose target is not there yet: the target is made.
    fs::remove(dotfiles / "tindervale.reg");
    ASSERT_EQ(Set("Gamma:", 2), os::reg::Ok);
    EXPECT_TRUE(fs::is_symlink(File()));
    EXPECT_EQ(Get("Gamma:"), 2u);
}

TEST_F(Registry, SeveralValuesGoInOneReplacement) {
    ASSERT_EQ(Set("Gamma:", 1), os::reg::Ok);
    os::RegistryHandle key = nullptr;
    ASSERT_EQ(os::CreateRegistryKey(os::kCurrentUserKey, kKey, os::reg::WriteAccess, &key),
              os::reg::Ok);
    const os::RegistryDword values[] = {{"Resolution:", 10}, {"Gamma:", 3}, {"Fps:", 0}};
    EXPECT_EQ(os::SetRegistryDwords(key, values), os::reg::Ok);
    const os::RegistryDword bad[] = {{"Fine:", 1}, {"Two\nlines", 2}};
    EXPECT_EQ(os::SetRegistryDwords(key, bad), os::reg::InvalidParameter);
    os::CloseRegistryKey(key);
    EXPECT_EQ(ReadFile(File()), std::string("REGEDIT4\n\n") + kSection +
                                    "\n\"Gamma:\"=dword:00000003\n\"Resolution:\"=dword:0000000a\n\"Fps:\"=dword:00000000\n");
    EXPECT_FALSE(Get("Fine:")) << "a refused batch writes nothing";
}

}  // namespace
