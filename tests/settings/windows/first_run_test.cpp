// The first run against the registry itself: the eleven values of the shipped defaults
// land under the product's key as REG_DWORD, and the next run reads them back.
#include <windows.h>

#include <gtest/gtest.h>

#include "archive/archive.h"
#include "settings/settings.h"

namespace {

const char* const kKey = "Software\\Quorvane\\Tindervale";

DWORD StoredValue(const char* name, DWORD* type) {
    DWORD value = 0xFFFFFFFF, size = sizeof value;
    *type = REG_NONE;
    EXPECT_EQ(RegGetValueA(HKEY_CURRENT_USER, kKey, name, RRF_RT_ANY, type, &value, &size), ERROR_SUCCESS) << name;
    EXPECT_EQ(size, 4u) << name;
    return value;
}

TEST(FirstRun, WritesTheElevenDefaultsAsDwordsAndTheNextRunReadsThem) {
    RegDeleteTreeA(HKEY_CURRENT_USER, kKey);  // a prefix of this test's own: a first run
    const ResourceBlob blob = FindResourceBlob("CustomData", 153);
    ASSERT_NE(blob.data, nullptr);
    ParseDefaults(blob.data, blob.size);

    Settings first;
    LoadSettings(first);
    const struct {
        const char* name;
        DWORD value;
    } expected[] = {{"Resolution:", 10}, {"Gamma:", 3}, {"Fps:", 0}, {"Clock:", 1},
                    {"ExitMM:", 0}, {"Enable sound:", 1}, {"Enable music:", 1}, {"Music volume:", 35},
                    {"Sound volume:", 35}, {"Usemon:", 1}, {"Style24h:", 0}};
    for (const auto& e : expected) {
        DWORD type = 0;
        EXPECT_EQ(StoredValue(e.name, &type), e.value) << e.name;
        EXPECT_EQ(type, DWORD(REG_DWORD)) << e.name;
    }
    HKEY key = nullptr;
    ASSERT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, kKey, 0, KEY_READ, &key), ERROR_SUCCESS);
    DWORD count = 0;
    RegQueryInfoKeyA(key, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, &count, nullptr, nullptr, nullptr,
                     nullptr);
    RegCloseKey(key);
    EXPECT_EQ(count, 11u);
    EXPECT_EQ(first.currentMode, kDesktopMode);
    EXPECT_EQ(SelectedVideoMode(first).width, GetSystemMetrics(SM_CXSCREEN));
    EXPECT_EQ(SelectedVideoMode(first).height, GetSystemMetrics(SM_CYSCREEN));

    // A value changed behind the saver's back is what the next run sees.
    const DWORD gamma = 1;
    ASSERT_EQ(RegSetKeyValueA(HKEY_CURRENT_USER, kKey, "Gamma:", REG_DWORD, &gamma, 4), ERROR_SUCCESS);
    Settings second;
    LoadSettings(second);
    EXPECT_EQ(second.gamma, 1.0f);
    EXPECT_EQ(second.volume, 35.0f);
    EXPECT_EQ(second.useDesktopMode, 1);
    RegDeleteTreeA(HKEY_CURRENT_USER, kKey);
}

}  // namespace
