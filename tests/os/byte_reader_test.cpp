/*
 * Checks that a reader over a byte buffer gives back what was written and, once it runs past the
 * end, yields zeros and stays failed. Most tests build their input with ByteWriter, which must
 * outlive the reader made from its bytes.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "os/byte_reader.h"
#include "os/byte_writer.h"

namespace {

TEST(ByteReader, ReadsLittleEndianAndFailsStickyPastTheEnd) {
    os::ByteWriter w;
    w.U8(0xAB);
    w.U16(0x1234);
    w.U32(0xDEADBEEF);
    w.F32(1.5f);
    w.I32(-7);
    os::ByteReader r(w.bytes);
    EXPECT_EQ(r.U8(), 0xAB);
    EXPECT_EQ(r.U16(), 0x1234);
    EXPECT_EQ(r.U32(), 0xDEADBEEFu);
    EXPECT_EQ(r.F32(), 1.5f);
    EXPECT_EQ(r.I32(), -7);
    EXPECT_TRUE(r.AtEnd());
    EXPECT_FALSE(r.Failed());

    EXPECT_EQ(r.U32(), 0u);
    EXPECT_TRUE(r.Failed());
    EXPECT_EQ(r.FailOffset(), w.bytes.size());
    // Once failed, every read gives zeros, even one that would have fitted before.
    r.Seek(0);
    EXPECT_EQ(r.U8(), 0);
}

TEST(ByteReader, PartialReadAtTheEndConsumesNothing) {
    // One byte short of a 32-bit value, so the offset has to stay at 0.
    const std::vector<uint8_t> bytes{1, 2, 3};
    os::ByteReader r(bytes);
    EXPECT_EQ(r.U32(), 0u);
    EXPECT_EQ(r.Offset(), 0u);
    EXPECT_EQ(r.FailOffset(), 0u);
}

TEST(ByteReader, CountFitsGuardsAllocations) {
    os::ByteWriter w;
    w.U32(0xFFFFFFFF);
    w.Bytes("abcdefgh", 8);
    os::ByteReader r(w.bytes);
    const uint32_t count = r.U32();
    // Eight bytes remain after the count, so two items of four fit exactly. A count that does not
    // fit also marks the reader as failed.
    EXPECT_TRUE(r.CountFits(2, 4));
    EXPECT_TRUE(r.CountFits(0, 12));
    EXPECT_FALSE(r.CountFits(count, 12));
    EXPECT_TRUE(r.Failed());
}

TEST(ByteReader, CountedStrings) {
    struct Case {
        std::string stored;
        std::string read;
    } cases[] = {
        {"None", "None"},
        {"", ""},
        {std::string("tree\0garbage", 12), "tree"},
        {"C:\\maps\\wall.tga", "wall.tga"},
        {"models/fir/fir.bsm", "fir.bsm"},
        {"mixed\\path/last.jpg", "last.jpg"},
        {"ends\\", ""},
        {std::string(2999, 'a') + "bc", std::string(2999, 'a')},
    };
    // The text is cut at a zero byte, reduced to what follows the last slash of either kind, and
    // limited to 2999 characters. The byte 0x5A behind it shows where reading stopped.
    for (const Case& c : cases) {
        os::ByteWriter w;
        w.CountedString(c.stored);
        w.U8(0x5A);
        os::ByteReader r(w.bytes);
        EXPECT_EQ(r.CountedString(), c.read) << c.stored.substr(0, 40);
        // The whole stored length is always consumed.
        EXPECT_EQ(r.U8(), 0x5A);
        EXPECT_FALSE(r.Failed());
    }
}

TEST(ByteReader, CountedStringLongerThanTheDataFails) {
    os::ByteWriter w;
    w.U32(100);
    w.Text("short");
    os::ByteReader r(w.bytes);
    EXPECT_EQ(r.CountedString(), "");
    EXPECT_TRUE(r.Failed());
    // Offset 4 is just behind the length field.
    EXPECT_EQ(r.FailOffset(), 4u);
}

TEST(FloatToIndex, RejectsWhatCannotIndex) {
    uint32_t index = 99;
    EXPECT_TRUE(os::FloatToIndex(2.9f, 3, &index));
    EXPECT_EQ(index, 2u);
    // -0.5 is refused although cutting off its fraction would give 0.
    for (float bad : {3.0f, -0.5f, -1.0f, 1e20f, NAN, INFINITY}) {
        EXPECT_FALSE(os::FloatToIndex(bad, 3, &index)) << bad;
    }
}

}  // namespace
