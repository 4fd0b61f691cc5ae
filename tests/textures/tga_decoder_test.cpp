/*
 * Feeds hand-built TGA files to DecodeTgaBytes and compares the decoded bytes, then checks that
 * DecodeTga picks its source by resource id or by asset name. The small helpers patch single
 * header fields of a valid file, so each case differs from a decodable one in a known place.
 * Decoded pixels are expected as RGB or RGBA, bottom row first and left to right, whatever origin
 * the file declares. Malformed or cut files must give an empty result.
 */
#include <gtest/gtest.h>

#include "archive/archive.h"
#include "tests/support/image_fixtures.h"
#include "tests/textures/test_resources.h"
#include "textures/textures.h"
#include "tools/rar_writer.h"

namespace {

using fixtures::Bytes;
using fixtures::Tga;

// The image carries a bare pixel pointer, so the length comes from its own width, height and
// components.
Bytes PixelsOf(const DecodedImage& image) {
    const uint8_t* p = image.pixels.get();
    return Bytes(p, p + size_t(image.width) * image.height * image.components);
}

struct TgaCase {
    const char* what;
    Bytes file;
    uint32_t width, height, components;
    Bytes pixels;
};

// A 32-bit picture of distinct bytes, long enough to have both a full block of pixels and
// a remainder; returns the file and the decoded pixels it must give.
std::pair<Bytes, Bytes> Distinct32(uint16_t width, uint16_t height) {
    Bytes file, decoded;
    for (int i = 0; i < width * height; ++i) {
        // Pixel i holds the bytes 4i to 4i + 3, so 5 x 3 pixels use 0 to 59 once each and a
        // misplaced channel or pixel shows. Beyond 64 pixels the values wrap and repeat.
        const uint8_t b = uint8_t(4 * i), g = uint8_t(b + 1), r = uint8_t(b + 2), a = uint8_t(b + 3);
        file.insert(file.end(), {b, g, r, a});
        decoded.insert(decoded.end(), {r, g, b, a});
    }
    return {Tga(2, width, height, 32, file), decoded};
}

// The file with a colour map of `entries` entries of `entryBits` bits after its ID field.
Bytes WithColourMap(const Bytes& file, uint16_t entries, uint8_t entryBits) {
    // Copies the 18-byte header and the ID field, whose length is in byte 0; the map has to go
    // between them and the pixels.
    Bytes out(file.begin(), file.begin() + 18 + file[0]);
    out[1] = 1;
    out[5] = uint8_t(entries);
    out[6] = uint8_t(entries >> 8);
    out[7] = entryBits;
    // An entry takes whole bytes: 15 bits round up to (15 + 7) / 8 = 2, so three entries add 6
    // bytes. The filler 0xCC occurs in no expected picture, so reading the map as pixels would
    // show.
    out.insert(out.end(), size_t(entries) * ((entryBits + 7) / 8), 0xCC);
    out.insert(out.end(), file.begin() + 18 + file[0], file.end());
    return out;
}

// Changes only the byte that holds the origin flags; the pixel bytes stay where they are, so the
// decoder has to reorder them.
Bytes WithDescriptor(Bytes file, uint8_t descriptor) {
    file[17] = descriptor;
    return file;
}

TEST(DecodeTga, DecodesEveryAcceptedLayout) {
    const auto [distinctFile, distinctPixels] = Distinct32(5, 3);
    // In a run-length packet the top bit of the first byte marks a run, and the low seven bits
    // hold the count less one: 0x81 is a run of two, 0x02 three raw pixels. 0xFF announces 128
    // pixels, of which the 3 x 1 image still needs two. In the 16-bit case 0xFC00 without its top
    // bit is pure red, 31 shifted to 0xF8.
    const TgaCase cases[] = {
        {"32-bit uncompressed, 15 distinct pixels", distinctFile, 5, 3, 4, distinctPixels},
        {"24-bit uncompressed swaps red and blue", Tga(2, 2, 1, 24, {1, 2, 3, 4, 5, 6}), 2, 1, 3,
         {3, 2, 1, 6, 5, 4}},
        {"32-bit uncompressed keeps alpha", Tga(2, 1, 1, 32, {1, 2, 3, 4}), 1, 1, 4, {3, 2, 1, 4}},
        {"rows stay in file order", Tga(2, 1, 2, 24, {1, 2, 3, 4, 5, 6}), 1, 2, 3, {3, 2, 1, 6, 5, 4}},
        {"an ID field is skipped", Tga(2, 1, 1, 24, {1, 2, 3}, 5), 1, 1, 3, {3, 2, 1}},
        {"16-bit: 0x7FFF, 0x001F, 0xFC00 (top bit ignored)",
         Tga(2, 3, 1, 16, {0xFF, 0x7F, 0x1F, 0x00, 0x00, 0xFC}), 3, 1, 3,
         {0xF8, 0xF8, 0xF8, 0x00, 0x00, 0xF8, 0xF8, 0x00, 0x00}},
        {"the image type only selects run length: type 3 at 24 bits reads as uncompressed",
         Tga(3, 1, 1, 24, {1, 2, 3}), 1, 1, 3, {3, 2, 1}},
        {"run-length run of two", Tga(10, 2, 1, 24, {0x81, 1, 2, 3}), 2, 1, 3, {3, 2, 1, 3, 2, 1}},
        {"run-length raw packet then run, 32-bit", Tga(10, 3, 1, 32, {0x00, 1, 2, 3, 4, 0x81, 5, 6, 7, 8}),
         3, 1, 4, {3, 2, 1, 4, 7, 6, 5, 8, 7, 6, 5, 8}},
        {"a run past the last pixel is cut", Tga(10, 3, 1, 24, {0x00, 1, 2, 3, 0xFF, 4, 5, 6}), 3, 1, 3,
         {3, 2, 1, 6, 5, 4, 6, 5, 4}},
        // The raw packet announces three pixels; only the two the image needs are in the file.
        {"a raw packet past the last pixel is cut before its missing bytes",
         Tga(10, 2, 1, 24, {0x02, 1, 2, 3, 4, 5, 6}), 2, 1, 3, {3, 2, 1, 6, 5, 4}},
        {"run-length packets cross rows", Tga(10, 2, 2, 24, {0x82, 1, 2, 3, 0x00, 4, 5, 6}), 2, 2, 3,
         {3, 2, 1, 3, 2, 1, 3, 2, 1, 6, 5, 4}},
        {"a colour map in a true-colour file is skipped", WithColourMap(Tga(2, 2, 1, 24, {1, 2, 3, 4, 5, 6}), 2, 24),
         2, 1, 3, {3, 2, 1, 6, 5, 4}},
        {"a colour map of 15-bit entries takes two bytes each, after the ID field",
         WithColourMap(Tga(2, 1, 1, 32, {1, 2, 3, 4}, 3), 3, 15), 1, 1, 4, {3, 2, 1, 4}},
        {"a top-left origin comes out bottom row first", WithDescriptor(Tga(2, 1, 3, 24, {1, 2, 3, 4, 5, 6, 7, 8, 9}), 0x20),
         1, 3, 3, {9, 8, 7, 6, 5, 4, 3, 2, 1}},
        {"a top-left origin, run length, 32-bit", WithDescriptor(Tga(10, 1, 2, 32, {0x01, 1, 2, 3, 4, 5, 6, 7, 8}), 0x28),
         1, 2, 4, {7, 6, 5, 8, 3, 2, 1, 4}},
        {"a right-to-left file comes out left to right", WithDescriptor(Tga(2, 3, 1, 24, {1, 2, 3, 4, 5, 6, 7, 8, 9}), 0x10),
         3, 1, 3, {9, 8, 7, 6, 5, 4, 3, 2, 1}},
    };
    for (const TgaCase& c : cases) {
        fixtures::GuardedBytes bytes(c.file);
        auto image = DecodeTgaBytes(bytes.span());
        // Must stop the test on failure, since the lines below dereference the image.
        ASSERT_TRUE(image) << c.what;
        EXPECT_EQ(image->width, c.width) << c.what;
        EXPECT_EQ(image->height, c.height) << c.what;
        EXPECT_EQ(image->components, c.components) << c.what;
        EXPECT_EQ(PixelsOf(*image), c.pixels) << c.what;
    }
}

// The header claims an ID field that eats into the bytes after it.
Bytes WithIdLength(Bytes file, uint8_t idLength) {
    // Adds no bytes, only the claim. A one-pixel 24-bit file has 21 bytes: an ID length of 4
    // points to offset 22, past the end, and 1 leaves two of the three pixel bytes.
    file[0] = idLength;
    return file;
}

// Changes the count but not the map: 0xFFFF entries of 3 bytes claim 196605 bytes where 6 are
// present.
Bytes ClaimingMapEntries(Bytes file, uint16_t entries) {
    file[5] = uint8_t(entries);
    file[6] = uint8_t(entries >> 8);
    return file;
}

TEST(DecodeTga, RejectsWhatItCannotDecode) {
    // Unsupported depths come first, then empty sizes, then files whose header promises more than
    // they hold. The 17-byte case is one byte short of a header.
    const std::pair<const char*, Bytes> cases[] = {
        {"8-bit grey", Tga(3, 1, 1, 8, {7})},
        {"8-bit colour-mapped", Tga(1, 1, 1, 8, {0})},
        {"15-bit", Tga(2, 1, 1, 15, {0, 0})},
        {"16-bit run length", Tga(10, 1, 1, 16, {0x80, 0, 0})},
        {"zero width", Tga(2, 0, 1, 24, {})},
        {"zero height", Tga(2, 1, 0, 24, {})},
        {"ID field past the end of the file", WithIdLength(Tga(2, 1, 1, 24, {1, 2, 3}), 4)},
        {"ID field leaving the pixels short", WithIdLength(Tga(2, 1, 1, 24, {1, 2, 3}), 1)},
        {"short header", Bytes(17, 0)},
        {"colour map past the end of the file", ClaimingMapEntries(WithColourMap(Tga(2, 1, 1, 24, {1, 2, 3}), 2, 24), 0xFFFF)},
        {"colour map leaving the pixels short", WithColourMap(Tga(2, 1, 1, 24, {}), 1, 24)},
        {"empty", Bytes{}},
    };
    for (const auto& [what, file] : cases) {
        fixtures::GuardedBytes bytes(file);
        EXPECT_FALSE(DecodeTgaBytes(bytes.span())) << what;
    }
}

// Every cut of a valid file fails, and never reads the byte after its end.
TEST(DecodeTga, EveryTruncationFailsWithoutReadingPastTheEnd) {
    // No file has a spare byte at its end, so each cut removes something the decoder needs. The
    // last one is a run of four and a raw packet of four, exactly the eight pixels of 4 x 2.
    const Bytes files[] = {
        Tga(2, 3, 2, 24, Bytes(18, 9)),
        Tga(2, 2, 2, 32, Bytes(16, 9), 3),
        Tga(2, 2, 1, 16, Bytes(4, 9)),
        Tga(10, 4, 2, 32, {0x83, 1, 2, 3, 4, 0x03, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16}),
    };
    for (const Bytes& file : files) {
        // The whole file has to decode, or the failures below would prove nothing about the cuts.
        ASSERT_TRUE(DecodeTgaBytes(file));
        for (size_t size = 0; size < file.size(); ++size) {
            // A plain shorter view would still have the rest of the file behind it, and a read
            // past the cut would go unnoticed.
            fixtures::GuardedBytes cut(std::span<const uint8_t>(file).first(size));
            EXPECT_FALSE(DecodeTgaBytes(cut.span())) << "cut at " << size << " of " << file.size();
        }
    }
}

TEST(DecodeTga, ReadsResourcesByIdAndAssetsByName) {
    fixtures::UseTestResources();
    const Bytes asset = Tga(2, 1, 1, 24, {1, 2, 3});
    const Bytes archive = PackStoredArchive({{"Textures\\one.tga", asset, false}});
    OpenAssetPack({archive.data(), uint32_t(archive.size())}, {});

    auto logo = DecodeTga("ignored for resources", fixtures::kLogoResource);
    ASSERT_TRUE(logo);
    EXPECT_EQ(logo->width, 256u);
    EXPECT_EQ(logo->height, 128u);
    EXPECT_EQ(logo->components, 4u);
    EXPECT_EQ(Bytes(logo->pixels.get(), logo->pixels.get() + 4), (Bytes{10, 20, 30, 128}));

    // The entry is stored as "Textures\\one.tga", so the lookup ignores case and takes either
    // slash.
    auto one = DecodeTga("textures/ONE.tga", -1);
    ASSERT_TRUE(one);
    EXPECT_EQ(PixelsOf(*one), (Bytes{3, 2, 1}));

    // The name exists in the pack, but an id other than -1 looks only at resources and does not
    // fall back to it.
    EXPECT_FALSE(DecodeTga("Textures/one.tga", fixtures::kAbsentResource));
    EXPECT_FALSE(DecodeTga("Textures/none.tga", -1));
    // The archive is a local, so the pack is emptied before its bytes go away.
    OpenAssetPack({}, {});
}

}  // namespace
