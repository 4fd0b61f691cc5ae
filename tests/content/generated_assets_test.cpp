// What the build generated and packed: the archives' entry lists, the pictures' formats and
// sizes, the glyph layout the overlay relies on, and the resources linked into a program.
#include <algorithm>
#include <map>
#include <set>
#include <string>

#include <gtest/gtest.h>

#include "archive/archive.h"
#include "tests/content/image_probe.h"

namespace {

const std::string kAssets = TV_ASSETS_DIR "/";

struct Archive {
    // The cursors point straight into this vector, so it has to outlive each listing or
    // extraction.
    std::vector<uint8_t> bytes;
    std::vector<RarEntryInfo> entries;
};

// A failed listing is recorded without stopping the test; the caller then goes on with whatever
// entries were filled in.
Archive OpenArchive(const std::string& name) {
    Archive a;
    a.bytes = probe::ReadBytes(kAssets + name);
    ArchiveCursor cursor{a.bytes.data(), uint32_t(a.bytes.size()), 0};
    EXPECT_TRUE(ListRarEntries(cursor, &a.entries)) << name;
    return a;
}

// Gives an empty vector when extraction fails. ReadTga turns that into nullopt because it is
// shorter than a header, so a missing entry shows up at the caller's ASSERT_TRUE.
std::vector<uint8_t> Extract(const Archive& a, const std::string& name) {
    ArchiveCursor cursor{a.bytes.data(), uint32_t(a.bytes.size()), 0};
    AssetBytes out;
    if (!ExtractRarEntry(cursor, name, {}, &out)) return {};
    return {out.data.get(), out.data.get() + out.size};
}

// The overlay's textures: names and sizes of the overlay's texture table.
const std::map<std::string, std::pair<int, int>> kOverlayTextures = [] {
    // Five names are listed here and the loops add the rest: 4 units in singular and plural make
    // 8, and 16 symbols follow, so the table holds 29 textures.
    std::map<std::string, std::pair<int, int>> t = {
        {"tex_countdown.tga", {256, 32}}, {"tex_countdown2.tga", {256, 32}}, {"tex_hny.tga", {256, 128}},
        {"tex_vorn.tga", {256, 128}},     {"tex_remaining.tga", {128, 32}},
    };
    for (const char* unit : {"day", "hour", "min", "sec"}) {
        // One unit gives two names: "day" becomes tex_day.tga and tex_days.tga.
        t[std::string("tex_") + unit + ".tga"] = {64, 32};
        t[std::string("tex_") + unit + "s.tga"] = {64, 32};
    }
    for (const char* sym : {"0", "1", "2", "3", "4", "5", "6", "7", "8", "9", "a", "m", "p", "colon", "point", "space"})
        t[std::string("tex_sym_") + sym + ".tga"] = {64, 64};
    return t;
}();

TEST(OverlayArchive, HoldsExactlyTheOverlayTexturesStoredWithGoodChecksums) {
    Archive a = OpenArchive("overlay.rar");
    std::set<std::string> names;
    for (const RarEntryInfo& e : a.entries) {
        names.insert(e.name);
        // 0x30 is RAR's method code for stored data, so the packed size has to equal the unpacked
        // size.
        EXPECT_EQ(e.method, 0x30) << e.name << " is stored";
        EXPECT_EQ(e.packedSize, e.unpackedSize) << e.name;
    }
    // The folder has an entry of its own, which makes 30 names with the 29 textures. Entry names
    // are listed with backslashes, while Extract below asks for the same files with a forward
    // slash.
    std::set<std::string> want = {"Textures"};
    for (const auto& [file, size] : kOverlayTextures) want.insert("Textures\\" + file);
    EXPECT_EQ(names, want);
    for (const auto& [file, size] : kOverlayTextures) {
        SCOPED_TRACE(file);
        auto pic = probe::ReadTga(Extract(a, "Textures/" + file));  // extraction checks the CRC
        ASSERT_TRUE(pic);
        EXPECT_EQ(pic->width, size.first);
        EXPECT_EQ(pic->height, size.second);
        EXPECT_EQ(pic->bitsPerPixel, 32);
        // A clear frame: nothing bleeds across the edge when the quad is filtered.
        for (int x = 0; x < pic->width; ++x)
            ASSERT_EQ(std::max(pic->At(x, 0)[3], pic->At(x, pic->height - 1)[3]), 0) << x;
        for (int y = 0; y < pic->height; ++y)
            ASSERT_EQ(std::max(pic->At(0, y)[3], pic->At(pic->width - 1, y)[3]), 0) << y;
    }
}

// Where the opaque ink of a picture is.
struct Ink {
    // The minima start above any picture coordinate and the maxima at -1, so the first matching
    // pixel sets all four. If none matches, x1 stays -1 and Empty reports it.
    int x0 = 1 << 20, y0 = 1 << 20, x1 = -1, y1 = -1;
    bool Empty() const { return x1 < 0; }
};
// A pixel counts when its alpha is at least the threshold. The box includes both end columns and
// rows, so its width is x1 - x0 + 1.
Ink InkOf(const probe::Picture& p, int threshold) {
    Ink ink;
    for (int y = 0; y < p.height; ++y)
        for (int x = 0; x < p.width; ++x)
            if (p.At(x, y)[3] >= threshold) ink.x0 = std::min(ink.x0, x), ink.x1 = std::max(ink.x1, x), ink.y0 = std::min(ink.y0, y), ink.y1 = std::max(ink.y1, y);
    return ink;
}

TEST(OverlayArchive, GlyphsSitInTheMiddleOfTheirBoxesOnOneBaseline) {
    // Glyph quads are 0.08 wide and stepped 0.0425 apart: a glyph whose opaque ink is
    // wider than 34 of its 64 texels runs into its neighbour.
    Archive a = OpenArchive("overlay.rar");
    auto glyph = [&](const std::string& s) { return *probe::ReadTga(Extract(a, "Textures/tex_sym_" + s + ".tga")); };
    // Stays -1 until the first digit, "0", sets it. Rows run top first, so y1 is the lowest inked
    // row, and the later digits and the point are compared with that one value.
    int baseline = -1;
    for (const char* sym : {"0", "1", "2", "3", "4", "5", "6", "7", "8", "9", "a", "m", "p", "colon"}) {
        SCOPED_TRACE(sym);
        // A threshold of 160 leaves the faint edge texels out of the measured box; only ink at
        // least that opaque counts.
        Ink ink = InkOf(glyph(sym), 160);
        ASSERT_FALSE(ink.Empty());
        // The limit is the step measured in texels: 64 * 0.0425 / 0.08 = 34.
        EXPECT_LE(ink.x1 - ink.x0 + 1, 34);
        // The columns run from 0 to 63, so their middle is 31.5. Ink from 15 to 48 is exactly 34
        // wide and exactly centred.
        EXPECT_NEAR((ink.x0 + ink.x1) / 2.0, 31.5, 3.0);
        // Letters and the colon are held to the width and centring rules alone; baseline and
        // height apply to digits.
        if (sym[0] >= '0' && sym[0] <= '9') {
            if (baseline < 0) baseline = ink.y1;
            EXPECT_NEAR(ink.y1, baseline, 1);
            // The difference of two inclusive rows, so 30 here means at least 31 rows of ink.
            EXPECT_GE(ink.y1 - ink.y0, 30) << "digits read at 800 x 600";
        }
    }
    // The point is drawn shifted left onto the letter before it, so it sits right of centre.
    Ink point = InkOf(glyph("point"), 160);
    ASSERT_FALSE(point.Empty());
    // The leftmost ink column is already past the middle at 31.5, so the whole point lies in the
    // right half.
    EXPECT_GT(point.x0, 40);
    EXPECT_NEAR(point.y1, baseline, 1);
    // With a threshold of 1, a single texel of the faintest alpha would make this fail.
    EXPECT_TRUE(InkOf(glyph("space"), 1).Empty()) << "the space is fully transparent";
}

TEST(MainArchive, HoldsItsFoldersTheDefaultTextureAndTheMusic) {
    Archive a = OpenArchive("main.rar");
    std::set<std::string> names;
    for (const RarEntryInfo& e : a.entries) {
        names.insert(e.name);
        EXPECT_EQ(e.method, 0x30) << e.name;
    }
    // Checks that these folders are present but, unlike the overlay test, allows other entries
    // beside them.
    for (const char* folder : {"Models", "Music", "Particles", "Sprites", "Textures"}) EXPECT_TRUE(names.count(folder)) << folder;
    auto tex = probe::ReadTga(Extract(a, "Textures/tex_default.tga"));
    ASSERT_TRUE(tex);
    EXPECT_EQ(tex->width, 64);
    EXPECT_EQ(tex->height, 64);
    EXPECT_EQ(tex->bitsPerPixel, 24);
    // Compares the extracted entry with the file it was packed from, byte for byte, so the music
    // needs no decoding here.
    EXPECT_EQ(Extract(a, "Music/music.ogg"), probe::ReadBytes(kAssets + "main/Music/music.ogg"));
}

TEST(LoadingPictures, CornersAreTheSizesTheLoadingScreenExpects) {
    struct Case {
        const char* file;
        int w, h;
        // Whole file size: an 18-byte header, 4 bytes per pixel and a 26-byte footer. For 256 x
        // 128 that is 18 + 131072 + 26 = 131116, and for a single pixel 18 + 4 + 26 = 48.
        size_t bytes;
        bool clear;
    };
    for (const Case& c : {Case{"4loader_rd.tga", 256, 128, 131116, false}, Case{"4loader_ld.tga", 1, 1, 48, true},
                          Case{"4loader_lu.tga", 1, 1, 48, true}, Case{"4loader_ru.tga", 1, 1, 48, true}}) {
        SCOPED_TRACE(c.file);
        const std::vector<uint8_t> bytes = probe::ReadBytes(kAssets + "resources/Logo/" + c.file);
        EXPECT_EQ(bytes.size(), c.bytes);
        auto pic = probe::ReadTga(bytes);
        ASSERT_TRUE(pic);
        EXPECT_EQ(pic->width, c.w);
        EXPECT_EQ(pic->height, c.h);
        EXPECT_EQ(pic->bitsPerPixel, 32);
        // The one-pixel corners must be invisible, while the large one must have at least one
        // pixel of alpha 200 or more.
        if (c.clear) EXPECT_EQ(pic->At(0, 0)[3], 0);
        else EXPECT_FALSE(InkOf(*pic, 200).Empty());
    }
}

TEST(LoadingPictures, BackgroundIsAProgressive640By480Jpeg) {
    const std::vector<uint8_t> b = probe::ReadBytes(kAssets + "resources/Notification/loading.jpg");
    ASSERT_GT(b.size(), 4u);
    ASSERT_EQ(b[0], 0xFF);
    ASSERT_EQ(b[1], 0xD8);
    // Walk the markers to the frame header: SOF2 is progressive.
    size_t i = 2;
    while (i + 9 < b.size() && b[i] == 0xFF && b[i + 1] != 0xC0 && b[i + 1] != 0xC2) i += 2 + (size_t(b[i + 2]) << 8 | b[i + 3]);
    // The walk skips each segment by 2 marker bytes plus its big-endian length, which counts
    // itself. It can also end by running out of bytes, so this check has to come before the frame
    // header is read.
    ASSERT_LT(i + 9, b.size());
    // The walk stops at a baseline header (C0) as well, and such a file fails here.
    EXPECT_EQ(b[i + 1], 0xC2);
    // After the marker come two length bytes and one precision byte, then height before width,
    // both big-endian: 480 is stored as 01 E0, or 1 * 256 + 224.
    EXPECT_EQ(size_t(b[i + 5]) << 8 | b[i + 6], 480u);
    EXPECT_EQ(size_t(b[i + 7]) << 8 | b[i + 8], 640u);
}

TEST(DialogPictures, AreUncompressedBitmapsAndTheIconHasAlpha) {
    for (auto [file, w, h] : {std::tuple{"settings.bmp", 220, 140}, std::tuple{"preview.bmp", 154, 112}}) {
        SCOPED_TRACE(file);
        // ReadBmp accepts nothing but uncompressed 24-bit files, so getting a picture back already
        // proves the format.
        auto pic = probe::ReadBmp(probe::ReadBytes(kAssets + "resources/" + file));
        ASSERT_TRUE(pic);
        EXPECT_EQ(pic->width, w);
        EXPECT_EQ(pic->height, h);
    }
    auto icon = probe::ReadTga(probe::ReadBytes(kAssets + "resources/icon.tga"));
    ASSERT_TRUE(icon);
    EXPECT_EQ(icon->width, 48);
    EXPECT_EQ(icon->bitsPerPixel, 32);
    EXPECT_EQ(icon->At(0, 0)[3], 0);
}

TEST(EmbeddedResources, TheSaversTableFindsEveryGeneratedFile) {
    // This program links the same table as the saver.
    struct Case {
        const char* type;
        int id;
        const char* file;
    };
    for (const Case& c : {Case{"MediaData", 148, "main.rar"}, Case{"MediaData", 150, "overlay.rar"},
                          Case{"CustomData", 154, "resources/Logo/4loader_rd.tga"},
                          Case{"CustomData", 155, "resources/Logo/4loader_ld.tga"},
                          Case{"CustomData", 156, "resources/Logo/4loader_lu.tga"},
                          Case{"CustomData", 157, "resources/Logo/4loader_ru.tga"},
                          Case{"CustomData", 159, "resources/Notification/loading.jpg"},
                          Case{"Bitmap", 143, "resources/settings.bmp"}, Case{"Bitmap", 144, "resources/preview.bmp"}}) {
        SCOPED_TRACE(c.id);
        // Type and number together select a blob. Its size is compared through the vectors below,
        // so a table built from older files fails even if the start matches.
        ResourceBlob blob = FindResourceBlob(c.type, c.id);
        ASSERT_NE(blob.data, nullptr);
        EXPECT_EQ(std::vector<uint8_t>(blob.data, blob.data + blob.size), probe::ReadBytes(kAssets + c.file));
    }
}

}  // namespace
