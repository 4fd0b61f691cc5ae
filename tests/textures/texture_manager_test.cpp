/*
 * Loads textures through GetTexture from archives packed in memory, then reads them back from a
 * live GL context to compare size, filters, mipmaps and texels. The fixture opens the packs and
 * points TMPDIR and the log at folders of its own, because the code under test works on
 * process-wide state: gTextureManager, gRenderer, the GL settings and the environment. The log
 * serves as the trace of which files a load tried, and an empty log shows a cache hit. The death
 * test at the end needs no GL: its child processes exit when an image cannot be decoded.
 */
#include <GL/gl.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "archive/archive.h"
#include "os/os.h"
#include "platform/platform.h"
#include "tests/support/gl_context.h"
#include "tests/support/image_fixtures.h"
#include "tests/textures/test_resources.h"
#include "textures/textures.h"
#include "tools/rar_writer.h"

namespace {

namespace fs = std::filesystem;
using fixtures::Bytes;
using fixtures::SolidTga;
using Lines = std::vector<std::string>;

// Expected texels are RGBA as GL reads them back; a source without alpha, such as the 24-bit
// default texture, comes back with 255.
const Bytes kDefaultColour = {90, 80, 70, 255};
const Bytes kFireColour = {250, 120, 10, 100};
const Bytes kBrickColour = {40, 50, 60, 255};
const Bytes kPairTgaColour = {1, 1, 1, 255};
// The file holds the bytes 00 7C, which is 0x7C00: all five red bits set. They are shifted up by
// three without filling the low bits, so 31 becomes 0xF8 and not 255.
const Bytes kHiColour = {0xF8, 0x00, 0x00, 255};

// Takes red, green, blue but writes each pixel blue first, the order a BMP stores, so SolidBmp(40,
// 50, 60) must read back as kBrickColour.
Bytes SolidBmp(uint8_t r, uint8_t g, uint8_t b) {
    return fixtures::Bmp({.width = 2, .height = 2, .bits = 24, .rows = {{b, g, r, b, g, r}, {b, g, r, b, g, r}}});
}

// JPEG is lossy, so even this flat colour may come back slightly off; tests compare it with a
// tolerance.
Bytes SolidJpeg(uint8_t r, uint8_t g, uint8_t b) {
    Bytes rgb;
    for (int i = 0; i < 8 * 8; ++i) rgb.insert(rgb.end(), {r, g, b});
    return fixtures::EncodeJpeg(8, 8, 3, rgb, false);
}

// Rows given bottom first as the file stores them: 2 x 2, 24 bits, so each row is 6 bytes
// and a reader assuming 4-byte row alignment would skew the top row.
const Bytes kGridFilePixels = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};
// The same pixels as glGetTexImage returns them: red and blue swapped and alpha filled in, so the
// file bytes 1, 2, 3 become 3, 2, 1, 255. The row order is unchanged.
const Bytes kGridRgba = {3, 2, 1, 255, 6, 5, 4, 255, 9, 8, 7, 255, 12, 11, 10, 255};

// Entry names use backslashes while the tests ask with forward slashes. The sets of extensions
// matter: pair exists as bmp and tga with different sizes and colours, so the texture shows which
// one was picked, and wall exists only as jpg, the last extension tried. Adding another extension
// to either name changes what the fallback test expects.
std::vector<PackEntry> MainEntries() {
    return {
        {"Textures", {}, true},
        {"Textures\\tex_default.tga", SolidTga(4, 4, 24, {90, 80, 70}), false},
        {"Sprites\\fire.tga", SolidTga(2, 2, 32, {250, 120, 10, 100}), false},
        {"Textures\\grid.tga", fixtures::Tga(2, 2, 2, 24, kGridFilePixels), false},
        {"Textures\\hi.tga", fixtures::Tga(2, 1, 1, 16, {0x00, 0x7C}), false},
        {"Textures\\wall.jpg", SolidJpeg(30, 160, 90), false},
        {"Textures\\brick.bmp", SolidBmp(40, 50, 60), false},
        {"Textures\\pair.bmp", SolidBmp(40, 50, 60), false},
        {"Textures\\pair.tga", SolidTga(1, 1, 24, {1, 1, 1}), false},
        {"Textures\\mixed.Tga", SolidTga(1, 1, 24, {1, 1, 1}), false},
        {"Textures\\a.b.tga", SolidTga(1, 1, 24, {1, 1, 1}), false},
        {"Textures\\grey.tga", fixtures::Tga(3, 1, 1, 8, {7}), false},
        {"Textures\\opaque32.tga", SolidTga(2, 2, 32, {250, 120, 10, 255}), false},
        {"Textures\\broken.jpg", {'n', 'o', 't', ' ', 'j', 'p', 'e', 'g'}, false},
        {"Textures\\broken.bmp", {'B', 'M', 1, 2}, false},
    };
}

struct TextureState {
    GLint width = 0, height = 0, internalFormat = 0, minFilter = 0, magFilter = 0, smallestLevel = 0;
    Bytes rgba;  // level 0
    // Needs at least one texel in rgba, so check that the texture is not 0 before calling it.
    Bytes FirstTexel() const { return Bytes(rgba.begin(), rgba.begin() + 4); }
};

// Leaves the texture bound and the pack alignment at 1; the unpack alignment, which a test checks,
// is not touched.
TextureState Inspect(GLuint texture) {
    TextureState s;
    glBindTexture(GL_TEXTURE_2D, texture);
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &s.width);
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_HEIGHT, &s.height);
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_INTERNAL_FORMAT, &s.internalFormat);
    glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, &s.minFilter);
    glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, &s.magFilter);
    // Counts the halvings down to 1, which is the index of the last level of a full chain: 256 x
    // 128 takes 8 halvings, so level 8 must be 1 x 1.
    int levels = 0;
    for (GLint side = std::max(s.width, s.height); side > 1; side /= 2) ++levels;
    // A level that was never defined reports size 0, so a chain that stops early gives
    // smallestLevel 0 instead of 1.
    GLint w = 0, h = 0;
    glGetTexLevelParameteriv(GL_TEXTURE_2D, levels, GL_TEXTURE_WIDTH, &w);
    glGetTexLevelParameteriv(GL_TEXTURE_2D, levels, GL_TEXTURE_HEIGHT, &h);
    s.smallestLevel = std::max(w, h);  // 1 when the mipmap chain is complete
    s.rgba.resize(size_t(s.width) * s.height * 4);
    // Without row padding the image takes exactly the bytes reserved above, whatever alignment was
    // set before.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_UNSIGNED_BYTE, s.rgba.data());
    return s;
}

// Keeps only lines ended by "\r\n": "a\r\nb" gives just "a", and empty text gives no lines.
Lines SplitLines(const std::string& text) {
    Lines lines;
    for (size_t start = 0; start < text.size();) {
        const size_t end = text.find("\r\n", start);
        if (end == std::string::npos) break;
        lines.push_back(text.substr(start, end - start));
        // Steps over both characters of the line end.
        start = end + 2;
    }
    return lines;
}

class TextureManagerTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(testsupport::EnsureGlContext());
        fixtures::UseTestResources();
        // Both archives are members because OpenAssetPack gets only a pointer and a length: the
        // bytes must outlive the test body, until TearDown has put empty packs in their place.
        main = PackStoredArchive(MainEntries());
        overlay = PackStoredArchive({{"Textures", {}, true},
                                     {"Textures\\tex_hny.tga", SolidTga(1, 1, 24, {5, 6, 7}), false}});
        OpenAssetPack({main.data(), uint32_t(main.size())}, {overlay.data(), uint32_t(overlay.size())});
        // Copied into a string before setenv, which may invalidate the pointer getenv returned.
        savedTmp = std::getenv("TMPDIR") ? std::getenv("TMPDIR") : "";
        setenv("TMPDIR", tempFiles.path.c_str(), 1);
        os::OpenLog(logPath.string());
        // 4 is GL's initial value. Loading a bitmap leaves 1 behind, so without this line the
        // alignment test would depend on which tests ran before it.
        glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    }

    // Runs before the members are destroyed, so the packs, the log folder and the temporary folder
    // still exist here. The check for leftover files therefore covers every load the test made.
    void TearDown() override {
        ReleaseAllTextures();
        os::CloseLog();
        OpenAssetPack({}, {});
        setenv("TMPDIR", savedTmp.c_str(), 1);
        EXPECT_TRUE(fs::is_empty(tempFiles.path)) << "a loader left its temporary file behind";
    }

    // The log lines written since the last call.
    Lines TakeLog() {
        // Read first, reopen second: the tests rely on OpenLog starting the file empty, so the
        // other order would lose the lines.
        Lines lines = SplitLines(fixtures::ReadText(logPath));
        os::OpenLog(logPath.string());
        return lines;
    }

    Bytes main, overlay;
    fixtures::TempDir tempFiles, logDir;
    // Must stay declared after logDir, since members are initialised in declaration order and this
    // one reads logDir.path.
    fs::path logPath = logDir.path / "log.txt";
    std::string savedTmp;
};

// The two lines that open every real load, whatever its outcome; a cache hit writes neither.
Lines StartLines(const std::string& name) { return {"Start load " + name, "Try load original: " + name}; }

// Takes the first list by value, so the append changes a copy and not the caller's lines.
Lines Concat(Lines a, const Lines& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// A name that is found loads directly. Otherwise its extension is replaced by bmp, tga and jpg in
// turn, the first hit wins, and the default texture is used when all three miss.
TEST_F(TextureManagerTest, FollowsTheFallbackChainAndLogsEachStep) {
    struct Case {
        std::string name;
        int32_t resourceId;
        Lines logAfterStart;
        // The internal format reads back as the plain component count the upload passed, 3 or 4.
        // Bitmaps are uploaded with 4 even though these files have 24 bits.
        GLint internalComponents, width, height;
        Bytes firstTexel;
    };
    const std::string unable = "--Unable load Textures/none.tga-------------------------";
    // An empty firstTexel marks the JPEG rows, whose colours are not exact. "Textures/pair" and
    // "Textures/pair.jpg" both end at the 2 x 2 bmp, as bmp is tried before tga, while the exact
    // name "Textures/pair.tga" gets the 1 x 1 tga. The tex_hny row is found in the overlay pack
    // alone.
    const Case cases[] = {
        {"Sprites/Fire.bmp", -1,
         {"Try load Sprites/Fire.bmp", "Try load Sprites/Fire.tga", "Texture Sprites/Fire.tga loaded"},
         4, 2, 2, kFireColour},
        {"Textures/pair.jpg", -1, {"Try load Textures/pair.bmp", "Texture Textures/pair.bmp loaded"},
         4, 2, 2, kBrickColour},
        {"Textures/pair", -1, {"Try load Textures/pair.bmp", "Texture Textures/pair.bmp loaded"},
         4, 2, 2, kBrickColour},
        {"Textures/wall.tga", -1,
         {"Try load Textures/wall.bmp", "Try load Textures/wall.tga", "Try load Textures/wall.jpg",
          "Texture Textures/wall.jpg loaded"},
         3, 8, 8, {}},
        {"Textures/none.tga", -1,
         {"Try load Textures/none.bmp", "Try load Textures/none.tga", "Try load Textures/none.jpg", unable,
          "Loading default texture"},
         3, 4, 4, kDefaultColour},
        {"Textures/pair.tga", -1, {"Texture Textures/pair.tga loaded"}, 3, 1, 1, kPairTgaColour},
        {"Textures/hi.tga", -1, {"Texture Textures/hi.tga loaded"}, 3, 1, 1, kHiColour},
        {"Textures/brick.bmp", -1, {"Texture Textures/brick.bmp loaded"}, 4, 2, 2, kBrickColour},
        {"Textures/tex_hny.tga", -1, {"Texture Textures/tex_hny.tga loaded"}, 3, 1, 1, {5, 6, 7, 255}},
        {"Logo/4loader_rd.tga", fixtures::kLogoResource, {"Texture Logo/4loader_rd.tga loaded"}, 4, 256, 128,
         {10, 20, 30, 128}},
        {"Notification/loading.jpg", fixtures::kLoadingResource, {"Texture Notification/loading.jpg loaded"},
         3, 64, 32, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const GLuint texture = GetTexture("", c.name, c.resourceId);
        // Stops here on 0, because Inspect would then query no real texture.
        ASSERT_NE(texture, 0u);
        EXPECT_EQ(TakeLog(), Concat(StartLines(c.name), c.logAfterStart));
        // The key is the name asked for, not the file found: "Sprites/Fire.bmp" stays the key
        // although Fire.tga was loaded.
        EXPECT_EQ(gTextureManager.textures.at(c.name), texture);
        const TextureState s = Inspect(texture);
        EXPECT_EQ(s.internalFormat, c.internalComponents);
        EXPECT_EQ(s.width, c.width);
        EXPECT_EQ(s.height, c.height);
        EXPECT_EQ(s.minFilter, GL_LINEAR_MIPMAP_LINEAR);
        EXPECT_EQ(s.magFilter, GL_LINEAR);
        EXPECT_EQ(s.smallestLevel, 1);
        if (!c.firstTexel.empty()) {
            EXPECT_EQ(s.FirstTexel(), c.firstTexel);
        }
    }
}

// A software rasterizer samples one mipmap level: half the texture work for the same look.
TEST_F(TextureManagerTest, SoftwareRendererSamplesTheNearestMipmapLevel) {
    // The filter is stored in the texture during the load, so the flag has to be set before
    // GetTexture. It is restored before the checks, so a failing one cannot leak it into other
    // tests.
    const bool software = gRenderer.softwareRenderer;
    gRenderer.softwareRenderer = true;
    const TextureState s = Inspect(GetTexture("", "Textures/brick.bmp", -1));
    gRenderer.softwareRenderer = software;
    EXPECT_EQ(s.minFilter, GL_LINEAR_MIPMAP_NEAREST);
    EXPECT_EQ(s.magFilter, GL_LINEAR);
    // The chosen filter still reads mipmaps, so the chain has to be complete here too.
    EXPECT_EQ(s.smallestLevel, 1);
}

// A lightmap is magnified wherever it shows: a software rasterizer samples it without its
// mipmaps, other drivers as every texture.
TEST_F(TextureManagerTest, ASoftwareRendererSamplesALightmapWithoutMipmaps) {
    const bool software = gRenderer.softwareRenderer;
    for (const bool soft : {true, false}) {
        SCOPED_TRACE(soft ? "software" : "other");
        gRenderer.softwareRenderer = soft;
        // Without this the second round would get the cached texture, with the filters chosen for
        // the first one.
        ReleaseAllTextures();
        const uint32_t lightmap = GetTexture("", "Textures/brick.bmp", -1);
        // Read before SampleAsLightmap changes anything, so the "other" round can prove that the
        // filter stays as loaded.
        const GLint loaded = Inspect(lightmap).minFilter;
        SampleAsLightmap(lightmap);
        const TextureState s = Inspect(lightmap);
        EXPECT_EQ(s.minFilter, soft ? GL_LINEAR : loaded);
        EXPECT_EQ(s.magFilter, GL_LINEAR);
    }
    gRenderer.softwareRenderer = software;
}

TEST_F(TextureManagerTest, JpegTexturesKeepTheirColour) {
    for (auto [name, id] : {std::pair{"Textures/wall.jpg", -1}, {"Notification/loading.jpg", fixtures::kLoadingResource}}) {
        const Bytes texel = Inspect(GetTexture("", name, id)).FirstTexel();
        // The id also picks the expected colour: -1 means the archive's wall.jpg, made by
        // SolidJpeg(30, 160, 90).
        const Bytes expected = id == -1 ? Bytes{30, 160, 90} : Bytes{200, 40, 40};
        // The tolerance of 8 per channel absorbs the JPEG loss; alpha is not part of the file and
        // must be exactly 255.
        for (int i = 0; i < 3; ++i) EXPECT_NEAR(texel[i], expected[i], 8) << name << " channel " << i;
        EXPECT_EQ(texel[3], 255);
    }
}

TEST_F(TextureManagerTest, JpegAndBitmapAssetsNeedNoTemporaryFile) {
    // A temporary folder that cannot hold a file: nothing may depend on one.
    setenv("TMPDIR", (tempFiles.path / "absent").c_str(), 1);
    // Covers a JPEG from the archive, a JPEG from a resource and a bitmap from the archive.
    for (auto [name, id] : {std::pair{"Textures/wall.jpg", -1}, {"Notification/loading.jpg", fixtures::kLoadingResource},
                            {"Textures/brick.bmp", -1}}) {
        EXPECT_NE(GetTexture("", name, id), 0u) << name;
    }
    // A non-zero name alone could also be the default texture, so the colour proves that the
    // bitmap itself was read.
    EXPECT_EQ(Inspect(gTextureManager.textures.at("Textures/brick.bmp")).FirstTexel(), kBrickColour);
}

TEST_F(TextureManagerTest, CachesByTheExactName) {
    const GLuint first = GetTexture("", "Sprites/fire.tga");
    // Drops the lines of the first load, so the next TakeLog shows only what the second call
    // wrote.
    TakeLog();
    // The first argument differs from the first call, yet the same texture comes back: it is not
    // part of the key.
    EXPECT_EQ(GetTexture("Sprites", "Sprites/fire.tga"), first);
    EXPECT_TRUE(TakeLog().empty());

    // Another spelling of the same archive entry is another texture.
    const GLuint other = GetTexture("", "sprites/FIRE.tga");
    EXPECT_NE(other, first);
    // Equal texels show that the archive lookup ignores case, while the cache does not.
    EXPECT_EQ(Inspect(other).rgba, Inspect(first).rgba);
    EXPECT_EQ(gTextureManager.textures.size(), 2u);
}

TEST_F(TextureManagerTest, EveryNameThatIsNowhereGetsItsOwnDefaultTexture) {
    const GLuint a = GetTexture("", "Textures/none.tga");
    const GLuint b = GetTexture("", "Models/nothing.bmp");
    EXPECT_NE(a, b);
    EXPECT_EQ(Inspect(a).rgba, Inspect(b).rgba);
    EXPECT_EQ(Inspect(a).FirstTexel(), kDefaultColour);
    EXPECT_EQ(GetTexture("", "Textures/none.tga"), a);
}

// These names are found in the pack, so no fallback starts and the log says "loaded", but no
// loader takes them: one is a folder without extension, one has a capital in its extension, one
// has two dots.
TEST_F(TextureManagerTest, NamesInThePackWithAnUnhandledExtensionCreateNothingAndAreRetried) {
    for (std::string name : {"Textures", "Textures/mixed.Tga", "Textures/a.b.tga"}) {
        const Lines expected = Concat(StartLines(name), {"Texture " + name + " loaded"});
        EXPECT_EQ(GetTexture("", name), 0u) << name;
        EXPECT_EQ(TakeLog(), expected);
        // The second call must log the same three lines, which shows that a stored 0 does not
        // count as a hit.
        EXPECT_EQ(GetTexture("", name), 0u) << name;
        EXPECT_EQ(TakeLog(), expected) << "a 0 entry is loaded again";
    }
}

TEST_F(TextureManagerTest, UploadsUnpaddedRowsAndLeavesByteAlignmentAfterABitmap) {
    // Each row is 6 bytes. With the alignment still at 4, GL would step 8 bytes per row, so
    // uploading the unpadded rows as they are would shift the second row by two bytes.
    const TextureState grid = Inspect(GetTexture("", "Textures/grid.tga"));
    EXPECT_EQ(grid.rgba, kGridRgba) << "rows go to GL bottom first, unpadded";
    GLint alignment = 0;
    glGetIntegerv(GL_UNPACK_ALIGNMENT, &alignment);
    EXPECT_EQ(alignment, 4) << "a TGA leaves the setting alone";

    GetTexture("", "Textures/brick.bmp");
    glGetIntegerv(GL_UNPACK_ALIGNMENT, &alignment);
    // The setting outlives the load, so whatever uploads next with its own row padding has to set
    // the alignment itself.
    EXPECT_EQ(alignment, 1);
}

// For a bitmap, an id other than -1 does not select a resource; it switches the source from the
// asset pack to a loose file.
TEST_F(TextureManagerTest, ABitmapNamedWithAResourceIdIsReadFromTheWorkingDirectory) {
    fixtures::TempDir dir;
    fixtures::WriteFile(dir.path / "loose.bmp", SolidBmp(9, 8, 7));
    const fs::path saved = fs::current_path();
    fs::current_path(dir.path);
    const GLuint texture = GetTexture("", "loose.bmp", 3);
    // The working directory belongs to the whole process, so it is restored before ASSERT_NE,
    // which may leave the test early.
    fs::current_path(saved);
    ASSERT_NE(texture, 0u);
    // The extra parentheses keep the macro from splitting the braced list at its commas.
    EXPECT_EQ(Inspect(texture).FirstTexel(), (Bytes{9, 8, 7, 255}));
}

// Opaque means every texel at alpha 1, whatever the file's bit depth; released names forget it.
TEST_F(TextureManagerTest, NotesWhichTexturesHaveOnlyOpaqueTexels) {
    // fire.tga and opaque32.tga are both 32-bit and differ only in alpha, 100 against 255, so the
    // answer must come from the texels and not from the format.
    const struct {
        const char* name;
        bool opaque;
    } cases[] = {{"Textures/grid.tga", true},      {"Sprites/fire.tga", false}, {"Textures/opaque32.tga", true},
                 {"Textures/hi.tga", true},        {"Textures/wall.jpg", true}, {"Textures/brick.bmp", true}};
    // Kept separately because ReleaseAllTextures empties the map that holds the names.
    std::vector<GLuint> names;
    for (const auto& c : cases) {
        names.push_back(GetTexture("", c.name));
        EXPECT_EQ(GlTextureIsOpaque(names.back()), c.opaque) << c.name;
    }
    ReleaseAllTextures();
    // GL may hand out a deleted name again, so a mark left behind would wrongly apply to a new
    // texture.
    for (GLuint n : names) EXPECT_FALSE(GlTextureIsOpaque(n));
}

TEST_F(TextureManagerTest, ReleaseAllTexturesDeletesThemAndEmptiesTheMap) {
    const GLuint a = GetTexture("", "Textures/grid.tga");
    const GLuint b = GetTexture("", "Textures/none.tga");
    // Puts a 0 into the map, so the release also has to cope with an entry that has no texture.
    GetTexture("", "Textures");  // a 0 entry
    ASSERT_TRUE(glIsTexture(a) && glIsTexture(b));
    ReleaseAllTextures();
    EXPECT_FALSE(glIsTexture(a));
    EXPECT_FALSE(glIsTexture(b));
    EXPECT_TRUE(gTextureManager.textures.empty());
    TakeLog();
    EXPECT_NE(GetTexture("", "Textures/grid.tga"), 0u);
    // Two start lines and one "loaded" line; a cache hit would have written none.
    EXPECT_EQ(TakeLog().size(), 3u) << "loaded afresh";
}

// Images that cannot be decoded end the process with status 0 after their message. Each case
// runs in a fresh child process (no GL there: every failure comes before the upload).
TEST(TextureManagerDeathTest, UndecodableImagesShowTheirMessageAndExitWithStatusZero) {
    // In this style the child starts the test program anew and runs this test from its top to its
    // own EXPECT_EXIT, so the setup below is executed in every child as well.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The same folder in parent and child, so the parent can see what the child left behind.
    const fs::path tmp = fs::path(TV_BINARY_DIR) / "test-tmp" / "texture-death-test";
    fs::remove_all(tmp);
    fs::create_directories(tmp);
    const std::string savedTmp = std::getenv("TMPDIR") ? std::getenv("TMPDIR") : "";
    setenv("TMPDIR", tmp.c_str(), 1);
    fixtures::UseTestResources();

    std::vector<PackEntry> withoutDefault = MainEntries();
    // Without the default texture the fallback chain has nothing left to load, so a missing name
    // becomes fatal.
    std::erase_if(withoutDefault, [](const PackEntry& e) { return e.name == "Textures\\tex_default.tga"; });
    const Bytes full = PackStoredArchive(MainEntries()), partial = PackStoredArchive(withoutDefault);

    struct Case {
        const Bytes* pack;
        const char* name;
        int32_t resourceId;
        const char* message;  // a regular expression
    };
    // The message names the file that failed last, not always the one asked for: with the partial
    // pack a request for none.tga reports tex_default.tga. The JPEG message names no file. Dots
    // are escaped because the text is matched as a pattern.
    const Case cases[] = {
        {&full, "Textures/grey.tga", -1, "Error: Unable open Textures/grey\\.tga"},
        {&full, "Logo/4loader_xx.tga", fixtures::kAbsentResource, "Error: Unable open Logo/4loader_xx\\.tga"},
        {&partial, "Textures/none.tga", -1, "Error: Unable open Textures/tex_default\\.tga"},
        {&full, "Textures/broken.jpg", -1, "Error: Unable to load JPG File!"},
        {&full, "Notification/x.jpg", fixtures::kAbsentResource, "Error: Unable to load JPG File!"},
        {&full, "Textures/broken.bmp", -1, "Error: Unable to read bitmap Textures/broken\\.bmp"},
        {&full, "Textures/absent.bmp", 1, "Error: Unable to read bitmap Textures/absent\\.bmp"},
    };
    for (const Case& c : cases) {
        OpenAssetPack({c.pack->data(), uint32_t(c.pack->size())}, {});
        EXPECT_EXIT(
            {
                os::SetMessageBoxRecorder([](const os::MessageBoxCall& call) {
                    // EXPECT_EXIT matches its pattern against the child's stderr, so the recorder
                    // prints the message box there as "caption: text".
                    std::fprintf(stderr, "%s: %s\n", call.caption.c_str(), call.text.c_str());
                });
                GetTexture("", c.name, c.resourceId);
            },
            ::testing::ExitedWithCode(0), c.message)
            << c.name;
        // Checked in the parent after the child has gone, since the child exits inside GetTexture
        // and cannot check anything itself.
        EXPECT_TRUE(fs::is_empty(tmp)) << c.name << " left its temporary file behind";
    }
    // The archives are local to this test, so the pack must be replaced before they are destroyed.
    OpenAssetPack({}, {});
    setenv("TMPDIR", savedTmp.c_str(), 1);
    fs::remove_all(tmp);
}

}  // namespace
