// The registry calls of os/os.h against the registry itself (under wine, a prefix of the
// test's own): values round-trip, and a value of another type or length reads as absent.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstring>

#include "os/os.h"

namespace {

const char* const kTestKey = "Software\\Quorvane\\TindervaleRegistryTest";

class Registry : public ::testing::Test {
protected:
    void SetUp() override {
        RegDeleteTreeA(HKEY_CURRENT_USER, kTestKey);
        ASSERT_EQ(os::CreateRegistryKey(os::kCurrentUserKey, kTestKey, os::reg::WriteAccess | os::reg::ReadAccess, &key_),
                  os::reg::Ok);
    }
    void TearDown() override {
        if (key_) os::CloseRegistryKey(key_);
        RegDeleteTreeA(HKEY_CURRENT_USER, kTestKey);
    }
    int32_t Query(const char* name, uint32_t* value, uint32_t* type = nullptr, uint32_t size = 4) {
        uint32_t t = 0;
        return os::QueryRegistryValue(key_, name, type ? type : &t, reinterpret_cast<uint8_t*>(value), &size);
    }
    os::RegistryHandle key_ = nullptr;
};

TEST_F(Registry, DwordsRoundTripThroughTheSystemAndAnotherOpenSeesThem) {
    const uint32_t gamma = 3;
    ASSERT_EQ(os::SetRegistryValue(key_, "Gamma:", os::reg::Dword, reinterpret_cast<const uint8_t*>(&gamma), 4),
              os::reg::Ok);
    const os::RegistryDword several[] = {{"Fps:", 1}, {"Sound volume:", 35}};
    ASSERT_EQ(os::SetRegistryDwords(key_, several), os::reg::Ok);

    os::RegistryHandle reader = nullptr;
    ASSERT_EQ(os::OpenRegistryKey(os::kCurrentUserKey, kTestKey, os::reg::ReadAccess, &reader), os::reg::Ok);
    uint32_t value = 0, type = 0, size = 4;
    ASSERT_EQ(os::QueryRegistryValue(reader, "Gamma:", &type, reinterpret_cast<uint8_t*>(&value), &size), os::reg::Ok);
    EXPECT_EQ(value, 3u);
    EXPECT_EQ(type, os::reg::Dword);
    EXPECT_EQ(size, 4u);
    size = 4;
    ASSERT_EQ(os::QueryRegistryValue(reader, "Sound volume:", &type, reinterpret_cast<uint8_t*>(&value), &size), os::reg::Ok);
    EXPECT_EQ(value, 35u);
    EXPECT_EQ(os::CloseRegistryKey(reader), os::reg::Ok);

    // The system's own reader sees the same value type and bytes.
    DWORD raw = 0, rawType = 0, rawSize = 4;
    ASSERT_EQ(RegGetValueA(HKEY_CURRENT_USER, kTestKey, "Fps:", RRF_RT_ANY, &rawType, &raw, &rawSize), ERROR_SUCCESS);
    EXPECT_EQ(rawType, DWORD(REG_DWORD));
    EXPECT_EQ(raw, 1u);
}

TEST_F(Registry, SizesAndStatusCodesAreTheSystemsOwn) {
    const uint32_t one = 1;
    ASSERT_EQ(os::SetRegistryValue(key_, "Clock:", os::reg::Dword, reinterpret_cast<const uint8_t*>(&one), 4), os::reg::Ok);
    uint32_t type = 0, size = 0;
    EXPECT_EQ(os::QueryRegistryValue(key_, "Clock:", &type, nullptr, &size), os::reg::Ok);  // the size alone
    EXPECT_EQ(size, 4u);
    uint32_t value = 0;
    EXPECT_EQ(Query("Clock:", &value, nullptr, 2), os::reg::MoreData);
    EXPECT_EQ(Query("Absent:", &value), os::reg::NotFound);
    os::RegistryHandle missing = nullptr;
    EXPECT_EQ(os::OpenRegistryKey(os::kCurrentUserKey, "Software\\Quorvane\\NoSuchKey", os::reg::ReadAccess, &missing),
              os::reg::NotFound);
    EXPECT_EQ(missing, nullptr);
    EXPECT_EQ(os::SetRegistryValue(key_, "Clock:", 1 /* a string */, reinterpret_cast<const uint8_t*>("x"), 2),
              os::reg::InvalidParameter);
    EXPECT_EQ(os::QueryRegistryValue(nullptr, "Clock:", &type, nullptr, &size), os::reg::InvalidHandle);
}

TEST_F(Registry, AValueOfAnotherTypeOrLengthReadsAsAbsentAndLeavesTheBufferAlone) {
    HKEY raw = nullptr;
    ASSERT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, kTestKey, 0, KEY_SET_VALUE, &raw), ERROR_SUCCESS);
    const char text[] = "3";
    RegSetValueExA(raw, "Gamma:", 0, REG_SZ, reinterpret_cast<const BYTE*>(text), sizeof text);
    const BYTE eight[8] = {1, 0, 0, 0, 0, 0, 0, 0};
    RegSetValueExA(raw, "Fps:", 0, REG_BINARY, eight, 4);
    RegSetValueExA(raw, "Clock:", 0, REG_QWORD, eight, 8);
    RegSetValueExA(raw, "ExitMM:", 0, REG_DWORD, eight, 2);  // written short by some other program
    RegCloseKey(raw);
    for (const char* name : {"Gamma:", "Fps:", "Clock:", "ExitMM:"}) {
        uint32_t value = 0xAAAAAAAA;
        EXPECT_EQ(Query(name, &value), os::reg::NotFound) << name;
        EXPECT_EQ(value, 0xAAAAAAAAu) << name;
    }
}

}  // namespace
