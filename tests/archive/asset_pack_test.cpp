// The asset pack over the two embedded archives (packed from tests/fixtures/pack by the
// archive tool at build time), and the archive tool's commands.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "archive/archive.h"
#include "os/os.h"
#include "tools/rar_writer.h"

namespace {

namespace fs = std::filesystem;

// Opens the pack over its two archives, asks for entries by name and compares the bytes, the found
// flag and the log. The open pack is global state, so a test that swaps in other archives puts the
// embedded ones back. The tool tests run the real program through the shell and judge it by exit
// code, captured listing and extracted files. Tests that depend on relative paths first enter an
// empty scratch directory, since the loose-file check and the tool both work from the current one.
std::string Text(const AssetBytes& a) { return a ? std::string(reinterpret_cast<const char*>(a.data.get()), a.size) : ""; }

std::string ReadText(const fs::path& path) {
    std::ifstream file(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

// A fresh directory below TMPDIR, made the working directory while the object lives.
struct ScratchDirectory {
    // Set by its initializer, before the constructor body changes the working directory.
    fs::path previous = fs::current_path();
    fs::path path;
    ScratchDirectory() {
        std::string file = os::CreateTempFile("tv-pack-");
        path = file + ".d";
        fs::create_directories(path);
        // The temporary file only lends its unique name; it goes after the directory derived from
        // that name exists.
        os::RemoveFile(file);
        fs::current_path(path);
    }
    ~ScratchDirectory() {
        // Step out first, so the directory being removed is no longer the current one. The
        // error_code overload keeps a failed removal from throwing out of a destructor.
        fs::current_path(previous);
        std::error_code ec;
        fs::remove_all(path, ec);
    }
};

// Returns just what opening the pack writes to the log. The embedded archives stay open
// afterwards, so a caller can go on to request assets.
std::string LogOfOpen() {
    std::string log = os::CreateTempFile("tv-log-");
    os::OpenLog(log);
    OpenAssetPack();
    os::CloseLog();
    std::string text = ReadText(log);
    os::RemoveFile(log);
    return text;
}

TEST(AssetPack, MainArchiveFirstThenOverlay) {
    ScratchDirectory cwd;
    OpenAssetPack();
    ASSERT_NE(gAssetPack.mainArchive.data, nullptr);
    ASSERT_NE(gAssetPack.overlayArchive.data, nullptr);
    struct Case { const char* name; bool found; const char* text; };
    const Case cases[] = {
        {"Music/music.ogg", true, "OggS main music"},
        {"textures_TEX_WOOL.TGA", true, "main wool"},       // in both: the main one wins
        {"Textures/tex_hny.tga", true, "happy new year"},  // only in the overlay
        {"Textures/tex_default.tga", true, "default texture"},
        {"Textures", true, ""},                            // a folder: found, empty
        {"Models/none.BSM", false, ""},
    };
    for (const Case& c : cases) {
        AssetBytes a = GetAsset(c.name);
        // The flag tells a folder from a missing name, as both give empty text.
        EXPECT_EQ(bool(a), c.found) << c.name;
        EXPECT_EQ(Text(a), c.text) << c.name;
        // Text() ignores the size when there is no data, so only this check shows that a missing
        // asset reports size 0.
        EXPECT_EQ(a.size, std::strlen(c.text)) << c.name;
    }
    // Each request is a private copy.
    AssetBytes first = GetAsset("Music/music.ogg"), second = GetAsset("Music/music.ogg");
    // Both copies are alive at once, so equal addresses could not come from memory being freed and
    // reused.
    ASSERT_TRUE(first && second);
    EXPECT_NE(first.data.get(), second.data.get());
    EXPECT_NE(first.data.get(), gAssetPack.mainArchive.data);
}

TEST(AssetPack, LogsTheMissingLooseFilesInOrderAndNothingPerRequest) {
    ScratchDirectory cwd;
    EXPECT_EQ(LogOfOpen(), "Data.pak not found\r\nBase.rar not found\r\n");
    fs::create_directory("Base");
    // The unnamed stream closes at the end of the statement, so the file is complete before the
    // pack is opened again.
    std::ofstream("Base/Data.pak") << "ignored";
    EXPECT_EQ(LogOfOpen(), "Base.rar not found\r\n");
    std::ofstream("Base/Base.rar") << "ignored";
    EXPECT_EQ(LogOfOpen(), "");
    EXPECT_EQ(Text(GetAsset("Music/music.ogg")), "OggS main music");  // the loose files change nothing

    // This log is opened without reopening the pack, so any text in it would come from the
    // request.
    std::string log = os::CreateTempFile("tv-log-");
    os::OpenLog(log);
    EXPECT_FALSE(GetAsset("Models/none.BSM"));
    os::CloseLog();
    EXPECT_EQ(ReadText(log), "");
    os::RemoveFile(log);
}

TEST(AssetPack, MissingArchivesHoldNothing) {
    OpenAssetPack({}, {});
    EXPECT_FALSE(GetAsset("Music/music.ogg"));
    std::vector<uint8_t> overlay = PackStoredArchive({{"Textures\\tex_hny.tga", {'h'}, false}});
    OpenAssetPack({}, {overlay.data(), uint32_t(overlay.size())});
    EXPECT_EQ(Text(GetAsset("Textures/tex_hny.tga")), "h");
    // Puts the embedded archives back before the local overlay bytes go out of scope.
    OpenAssetPack();
}

// ---------------------------------------------------------------------------- the tool
int RunTool(const std::string& args, const std::string& output = "/dev/null") {
    std::string command = TV_BINARY_DIR "/tools/tindervale-archive " + args + " >" + output + " 2>/dev/null";
    // system() returns a wait status, not the exit code. A shell ended by a signal gives -1, which
    // matches none of the expected codes.
    int status = std::system(command.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST(ArchiveTool, CommandsAndExitCodes) {
    ScratchDirectory cwd;
    const std::string source = TV_SOURCE_DIR "/tests/fixtures/pack/main";
    EXPECT_EQ(RunTool("pack a.rar " + source), 0);
    EXPECT_EQ(RunTool("pack b.rar " + source), 0);
    EXPECT_EQ(ReadText("a.rar"), ReadText("b.rar"));  // deterministic

    std::string embedded(reinterpret_cast<const char*>(FindResourceBlob("MEDIADATA", 148).data),
                         FindResourceBlob("MEDIADATA", 148).size);
    // The archive embedded at build time must equal a fresh pack byte for byte, so a change to the
    // fixtures or the writer needs a rebuild.
    EXPECT_EQ(ReadText("a.rar"), embedded);

    EXPECT_EQ(RunTool("list a.rar", "listing.txt"), 0);
    char music[64];
    snprintf(music, sizeof music, "Music\\Music.ogg\t15\t15\t0x30\t%08X\n",
             Crc32(reinterpret_cast<const uint8_t*>("OggS main music"), 15));
    // Folders are listed before their contents with zero sizes and CRC. Stored entries show the
    // same size twice, such as 9 and 9 for "main wool".
    EXPECT_EQ(ReadText("listing.txt"), std::string("Music\t0\t0\t0x30\t00000000\n") + music +
                                           "Textures\t0\t0\t0x30\t00000000\n"
                                           "Textures\\tex_default.tga\t15\t15\t0x30\t0593DF0B\n"
                                           "Textures\\tex_wool.tga\t9\t9\t0x30\tA977D443\n");
    EXPECT_EQ(RunTool("extract a.rar music/MUSIC.ogg out.ogg"), 0);
    EXPECT_EQ(ReadText("out.ogg"), "OggS main music");
    EXPECT_EQ(RunTool("extract " TV_SOURCE_DIR "/tests/fixtures/rar/v20.rar clam.exe clam.exe"), 0);
    EXPECT_EQ(fs::file_size("clam.exe"), 544u);

    // Everything at once keeps the folders; named entries only those.
    EXPECT_EQ(RunTool("extract a.rar -d all"), 0);
    EXPECT_EQ(ReadText("all/Music/Music.ogg"), "OggS main music");
    EXPECT_EQ(fs::file_size("all/Textures/tex_wool.tga"), 9u);
    EXPECT_EQ(RunTool("extract a.rar -d some Textures/tex_wool.tga music/music.ogg"), 0);
    EXPECT_TRUE(fs::exists("some/Textures/tex_wool.tga"));
    EXPECT_FALSE(fs::exists("some/Textures/tex_default.tga"));

    // Names from the archive never lead out of the chosen folder.
    const std::vector<uint8_t> hostile = PackStoredArchive(
        {{"..\\escaped.txt", {'x'}, false}, {"/tmp/absolute.txt", {'y'}, false}, {"inside.txt", {'z'}, false}});
    std::ofstream("hostile.rar", std::ios::binary).write(reinterpret_cast<const char*>(hostile.data()),
                                                         std::streamsize(hostile.size()));
    fs::create_directory("jail");
    // Refused names make the exit code 1 but do not stop the run: inside.txt comes after both and
    // is still written.
    EXPECT_EQ(RunTool("extract hostile.rar -d jail"), 1);
    EXPECT_EQ(ReadText("jail/inside.txt"), "z");
    EXPECT_FALSE(fs::exists("escaped.txt"));

    EXPECT_EQ(RunTool("extract a.rar Models/none.BSM none"), 1);
    EXPECT_FALSE(fs::exists("none"));
    EXPECT_EQ(RunTool("extract missing.rar a b"), 1);
    EXPECT_EQ(RunTool("list listing.txt"), 1);
    EXPECT_EQ(RunTool("pack c.rar no-such-dir"), 1);
    // Wrong usage gives 2, apart from the 1 for a well-formed command that fails.
    for (const char* usage : {"", "list", "list a b", "extract a.rar x", "pack a.rar", "unpack a.rar x"})
        EXPECT_EQ(RunTool(usage), 2) << usage;
}

}  // namespace
