/*
 * Looks up resources by type name and number, checking that the case of the type doesn't matter
 * and that a miss gives a null pointer and size 0.
 */
#include <gtest/gtest.h>

#include <string>

#include "archive/archive.h"

namespace {

TEST(FindResourceBlob, TypeNamesIgnoreCaseAndRepeatLookupsAgree) {
    ResourceBlob a = FindResourceBlob("CustomData", 901);
    ResourceBlob b = FindResourceBlob("CUSTOMDATA", 901);
    ASSERT_NE(a.data, nullptr);
    EXPECT_EQ(a.data, b.data);
    EXPECT_EQ(a.size, b.size);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(a.data), a.size), "hello resource");
    EXPECT_NE(FindResourceBlob("mediadata", 902).data, nullptr);
}

TEST(FindResourceBlob, AbsentResourcesAreEmpty) {
    // 901 exists under CUSTOMDATA, and "CUSTOMDAT" is one letter short: neither the number nor a
    // prefix may match alone.
    for (auto [type, id] : {std::pair{"CUSTOMDATA", 152}, {"MEDIADATA", 901}, {"CUSTOMDAT", 901}, {"", 901}}) {
        ResourceBlob blob = FindResourceBlob(type, id);
        EXPECT_EQ(blob.data, nullptr) << type << " " << id;
        EXPECT_EQ(blob.size, 0u);
    }
}

}  // namespace
