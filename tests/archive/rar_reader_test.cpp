// The block walk, name matching and stored entries of the RAR reader, and the stored-archive
// writer that makes the asset archives.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "archive/archive.h"
#include "tests/support/rar_test_support.h"
#include "tools/rar_writer.h"

namespace {

// Builds small stored archives in memory, damages chosen header or data bytes, and checks which
// entries can still be extracted or listed. Each extraction starts a new cursor at offset 0, so no
// test depends on where an earlier search stopped. The damage is placed by walking the block
// headers to the wanted entry and adding a fixed field offset. The last test reads the writer's
// output back through the lister and, where installed, through unar.
std::vector<uint8_t> Bytes(std::string_view text) { return {text.begin(), text.end()}; }

const std::string kName259 = "Long\\" + std::string(250, 'n') + ".tga";  // 259 bytes
// Its first 259 bytes equal kName259, so the two names differ only past the length that counts.
const std::string kName300 = kName259 + std::string(41, 'x');

// The order matters: tests address entries by index, the shorter long name must come before the
// one it is a prefix of, and "after" shows that the walk gets past both.
std::vector<PackEntry> SampleEntries() {
    return {{"Music", {}, true},
            {"Music\\Music.ogg", Bytes("OggS music"), false},
            {"Textures", {}, true},
            {"Textures\\tex_wool.tga", Bytes("wool pixels"), false},
            {kName259, Bytes("a long name"), false},
            {kName300, Bytes("a longer name"), false},
            {"after", Bytes("the last entry"), false}};
}

struct Extraction {
    bool ok = false;
    AssetBytes bytes;
    // Gives "" for a missing entry and for an empty one alike; check ok or bytes to tell them
    // apart.
    std::string Text() const { return bytes ? std::string(reinterpret_cast<const char*>(bytes.data.get()), bytes.size) : ""; }
};

Extraction Extract(const std::vector<uint8_t>& archive, std::string_view name) {
    ArchiveCursor cursor{archive.data(), uint32_t(archive.size()), 0};
    Extraction e;
    e.ok = ExtractRarEntry(cursor, name, {}, &e.bytes);
    return e;
}

// Offset of the n-th block after the main header.
size_t BlockOffset(const std::vector<uint8_t>& archive, int n) {
    // The 7-byte marker and the 13-byte main header come first.
    size_t at = 20;
    for (int i = 0; i < n; ++i) {
        uint32_t headSize = archive[at + 5] | archive[at + 6] << 8;
        uint32_t packed = 0;
        // The packed size sits at an unaligned offset, hence memcpy; this takes the host to be
        // little-endian, like the format.
        std::memcpy(&packed, &archive[at + 7], 4);
        // The top flag bit says that data follows the header. For the wool entry the step is 32 +
        // 21 name bytes + 11 data bytes = 64.
        at += headSize + ((archive[at + 4] & 0x80) ? packed : 0);
    }
    return at;
}

TEST(RarReader, NamesMatchWithoutCaseAndWithAnySeparator) {
    std::vector<uint8_t> archive = PackStoredArchive(SampleEntries());
    struct Case { std::string request; bool found; const char* text; };
    // The underscore matches a separator too. The near misses drop the last letter, add a space or
    // drop the first letter, so a match must cover the whole name.
    const Case cases[] = {
        {"Music/music.ogg", true, "OggS music"},
        {"MUSIC\\MUSIC.OGG", true, "OggS music"},
        {"textures_TEX_WOOL.TGA", true, "wool pixels"},
        {"Textures/tex_wool.tga", true, "wool pixels"},
        {kName259, true, "a long name"},
        {kName300.substr(0, 259), true, "a long name"},  // the first of the two with that prefix
        {"after", true, "the last entry"},
        {"Music/music.og", false, ""},
        {"Music/music.ogg ", false, ""},
        {"usic/music.ogg", false, ""},
        {kName300, false, ""},  // stored names count only to 259 bytes
        {"", false, ""},
        {"Models/none.BSM", false, ""},
    };
    for (const Case& c : cases) {
        Extraction e = Extract(archive, c.request);
        EXPECT_EQ(e.ok, c.found) << c.request;
        EXPECT_EQ(bool(e.bytes), c.found) << c.request;
        EXPECT_EQ(e.Text(), c.text) << c.request;
    }
    // A folder is an empty entry, which is still found.
    Extraction folder = Extract(archive, "textures");
    EXPECT_TRUE(folder.ok);
    EXPECT_TRUE(folder.bytes);
    EXPECT_EQ(folder.bytes.size, 0u);
}

TEST(RarReader, OneDamagedEntryFailsAlone) {
    std::vector<uint8_t> archive = PackStoredArchive(SampleEntries());
    size_t wool = BlockOffset(archive, 3);
    // Data starts after the 32 fixed header bytes and the 21-byte name. Flipping a bit of its
    // third byte turns "wool" into "wonl": the sizes still agree, so only the CRC can show the
    // damage.
    archive[wool + 32 + strlen("Textures\\tex_wool.tga") + 2] ^= 1;
    EXPECT_FALSE(Extract(archive, "Textures/tex_wool.tga").ok);
    // One entry before the damaged one and one after it, so the walk must still step over it
    // correctly.
    EXPECT_EQ(Extract(archive, "Music/Music.ogg").Text(), "OggS music");
    EXPECT_EQ(Extract(archive, "after").Text(), "the last entry");
}

TEST(RarReader, OnlyUnpackVersions13To20AreRead) {
    for (auto [version, accepted] : {std::pair{12, false}, {13, true}, {20, true}, {21, false}, {29, false}}) {
        std::vector<uint8_t> archive = PackStoredArchive({{"a", Bytes("stored"), false}});
        size_t header = BlockOffset(archive, 0);
        // Byte 24 of a file header holds the unpack version, which the writer sets to 20. No other
        // header byte is adjusted to fit the new value.
        archive[header + 24] = uint8_t(version);
        EXPECT_EQ(Extract(archive, "a").ok, accepted) << version;
    }
}

TEST(RarReader, ArchivesWithoutMarkerOrMainHeaderHoldNothing) {
    std::vector<uint8_t> good = PackStoredArchive({{"a", Bytes("x"), false}});
    std::vector<std::vector<uint8_t>> broken = {
        {},
        std::vector<uint8_t>(good.begin(), good.begin() + 6),   // short marker
        std::vector<uint8_t>(good.begin(), good.begin() + 19),  // short main header
        good,
    };
    // Changes the copy in the list; good itself stays intact for the last check.
    broken.back()[1] = 'A';  // "RAr!"
    for (const std::vector<uint8_t>& archive : broken) {
        EXPECT_FALSE(Extract(archive, "a").ok) << archive.size();
        ArchiveCursor cursor{archive.data(), uint32_t(archive.size()), 0};
        std::vector<RarEntryInfo> entries;
        // Listing must report failure here, not succeed with an empty list.
        EXPECT_FALSE(ListRarEntries(cursor, &entries)) << archive.size();
    }
    EXPECT_TRUE(Extract(good, "a").ok);
}

// Blocks that end the walk: a size that points past the end (it would wrap backwards in
// 32 bits), a header too short to be one, and the 0x77 block. Entries before still work.
TEST(RarReader, TheWalkEndsAtBadOrFinalBlocks) {
    // The damage functions work on offsets within the block: type at 2, high flag byte at 4,
    // header size at 5 and 6, packed size at 7 to 10. With the huge size, the 38-byte header of
    // "second" plus 0xFFFFFFFF would wrap to 37.
    struct Case { const char* what; void (*damage)(std::vector<uint8_t>&, size_t at); };
    const Case cases[] = {
        {"huge size", [](std::vector<uint8_t>& a, size_t at) { a[at + 4] |= 0x80; std::memset(&a[at + 7], 0xFF, 4); }},
        {"short header", [](std::vector<uint8_t>& a, size_t at) { a[at + 5] = 6; a[at + 6] = 0; }},
        {"type 0x77", [](std::vector<uint8_t>& a, size_t at) { a[at + 2] = 0x77; }},
    };
    for (const Case& c : cases) {
        std::vector<uint8_t> archive = PackStoredArchive({{"first", Bytes("1"), false}, {"second", Bytes("2"), false},
                                                          {"third", Bytes("3"), false}});
        // Only "second" is damaged. "third" is intact but lies beyond the point where the walk
        // stops.
        c.damage(archive, BlockOffset(archive, 1));
        EXPECT_EQ(Extract(archive, "first").Text(), "1") << c.what;
        EXPECT_FALSE(Extract(archive, "second").ok) << c.what;
        EXPECT_FALSE(Extract(archive, "third").ok) << c.what;
    }
    // Other blocks are stepped over by their size, the end-of-archive block included.
    std::vector<uint8_t> archive = PackStoredArchive({{"first", Bytes("1"), false}});
    std::vector<uint8_t> more = PackStoredArchive({{"later", Bytes("L"), false}});
    // Skipping 20 bytes drops the second archive's marker and main header, so its file block
    // directly follows the first one's end block.
    archive.insert(archive.end(), more.begin() + 20, more.end());
    EXPECT_EQ(Extract(archive, "later").Text(), "L");
}

TEST(RarReader, TruncatedOrInconsistentStoredEntriesFail) {
    std::vector<uint8_t> archive = PackStoredArchive({{"a", Bytes("first"), false}, {"b", Bytes("0123456789"), false}});
    std::vector<uint8_t> cut(archive.begin(), archive.end() - 7 - 3);  // end block and 3 data bytes gone
    EXPECT_EQ(Extract(cut, "a").Text(), "first");
    EXPECT_FALSE(Extract(cut, "b").ok);

    // An unpacked size beyond the stored bytes cannot be met.
    size_t b = BlockOffset(archive, 1);
    // Byte 11 is the low byte of the unpacked size; 11 is one more than the ten bytes stored.
    archive[b + 11] = 11;
    EXPECT_FALSE(Extract(archive, "b").ok);
}

TEST(RarReader, SolidArchivesStillFindStoredEntries) {
    std::vector<uint8_t> archive = PackStoredArchive({{"a", Bytes("one"), false}, {"b", Bytes("two"), false}});
    // The main header starts at byte 7 and its flags at byte 10, where 0x08 marks a solid archive.
    // Stored entries need nothing from earlier ones, so "b" can be read without "a".
    archive[10] |= 0x08;
    EXPECT_EQ(Extract(archive, "b").Text(), "two");
    EXPECT_EQ(Extract(archive, "a").Text(), "one");
}

TEST(RarWriter, ArchivesListBackAndAreReadByUnar) {
    std::vector<PackEntry> entries = SampleEntries();
    std::vector<uint8_t> archive = PackStoredArchive(entries);
    ArchiveCursor cursor{archive.data(), uint32_t(archive.size()), 0};
    std::vector<RarEntryInfo> listed;
    ASSERT_TRUE(ListRarEntries(cursor, &listed));
    ASSERT_EQ(listed.size(), entries.size());
    for (size_t i = 0; i < entries.size(); ++i) {
        const PackEntry& e = entries[i];
        EXPECT_EQ(listed[i].name, e.name.substr(0, 259));
        // The 0xE0 bits mark a folder; 0x8000 is set on both kinds, even when the data is empty.
        EXPECT_EQ(listed[i].flags, e.folder ? 0x80E0 : 0x8000);
        EXPECT_EQ(listed[i].method, 0x30);
        EXPECT_EQ(listed[i].unpackVersion, 20);
        EXPECT_EQ(listed[i].packedSize, e.bytes.size());
        EXPECT_EQ(listed[i].unpackedSize, e.bytes.size());
        EXPECT_EQ(listed[i].crc, e.bytes.empty() ? 0u : Crc32(e.bytes.data(), e.bytes.size()));
    }
    EXPECT_EQ(Crc32(reinterpret_cast<const uint8_t*>("123456789"), 9), 0xCBF43926u);

    // The skip comes after the checks on our own reader, so those run without unar too.
    if (!rartest::UnarAvailable()) GTEST_SKIP() << "unar is not installed: the cross-check is skipped";
    // The first four entries are two folders and two files, and only the files are counted in the
    // result. The overlong names are left out of this comparison.
    std::vector<PackEntry> small(entries.begin(), entries.begin() + 4);
    auto files = rartest::UnarExtract(PackStoredArchive(small));
    ASSERT_TRUE(files.has_value());
    EXPECT_EQ(files->size(), 2u);
    EXPECT_EQ(files->at("Music/Music.ogg"), Bytes("OggS music"));
    EXPECT_EQ(files->at("Textures/tex_wool.tga"), Bytes("wool pixels"));
}

}  // namespace
