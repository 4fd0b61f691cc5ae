// Feeds arbitrary bytes to the registry as the file of the saver's key, reads every value the
// saver stores, sets one and reads them all again: the set value must read back, and every
// other value must read as it did before, whatever the file held.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>

#include "fuzz/fuzz_support.h"
#include "os/os.h"

namespace {

// The last three, an empty name, a lone quote and a lone backslash, try the quoting of names in
// the file.
const char* const kNames[] = {"Resolution:", "Fps:", "Clock:", "ExitMM:", "Enable sound:",
                              "Enable music:", "Music volume:", "Sound volume:", "Usemon:",
                              "Style24h:", "", "\"", "\\"};
// Kept out of kNames, because those values must read the same before and after the write and this
// one changes.
const char* const kSetName = "Gamma:";
const char* const kKey = "Software\\Quorvane\\Tindervale";

std::string gFolder;
std::string gFile;

// Any failure, a missing value included, becomes nullopt. A successful read must be a four-byte
// Dword, or the run stops; its bytes are joined low first, so 78 56 34 12 gives 0x12345678.
std::optional<uint32_t> Query(os::RegistryHandle key, const char* name) {
    uint8_t data[4] = {};
    uint32_t size = sizeof data, type = 0;
    if (os::QueryRegistryValue(key, name, &type, data, &size) != os::reg::Ok) return std::nullopt;
    FUZZ_CHECK(type == os::reg::Dword && size == 4);
    return uint32_t(data[0]) | uint32_t(data[1]) << 8 | uint32_t(data[2]) << 16 | uint32_t(data[3]) << 24;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    gFolder = fuzzsupport::ScratchFolder("registry-fuzz");
    // Set before the first registry call, so that the key lands in the scratch folder and not in
    // the user's own settings.
    setenv("XDG_CONFIG_HOME", gFolder.c_str(), 1);
    os::RegistryHandle key = nullptr;
    // Creating the key prepares its folder: the fopen in each run makes the file but not the
    // directories above it.
    FUZZ_CHECK(os::CreateRegistryKey(os::kCurrentUserKey, kKey, os::reg::AllAccess, &key) ==
               os::reg::Ok);
    os::CloseRegistryKey(key);
    gFile = gFolder + "/Quorvane/Tindervale/registry.reg";
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::FILE* f = std::fopen(gFile.c_str(), "wb");
    FUZZ_CHECK(f);
    FUZZ_CHECK(std::fwrite(data, 1, size, f) == size);
    // Closed before the key is opened, so that the buffered bytes have reached the file.
    std::fclose(f);

    os::RegistryHandle key = nullptr;
    FUZZ_CHECK(os::OpenRegistryKey(os::kCurrentUserKey, kKey, os::reg::AllAccess, &key) ==
               os::reg::Ok);
    std::optional<uint32_t> before[std::size(kNames)];
    for (size_t i = 0; i < std::size(kNames); ++i) before[i] = Query(key, kNames[i]);
    // The result is dropped; the call is made for the type and size checks inside Query.
    Query(key, kSetName);

    // Depends on the input's size alone, so a saved crash replays with the same value. The product
    // is cut to 32 bits: size 0 gives 0, size 1 gives 2654435761.
    const uint32_t value = uint32_t(size * 2654435761u);
    const uint8_t bytes[4] = {uint8_t(value), uint8_t(value >> 8), uint8_t(value >> 16), uint8_t(value >> 24)};
    FUZZ_CHECK(os::SetRegistryValue(key, kSetName, os::reg::Dword, bytes, 4) == os::reg::Ok);
    FUZZ_CHECK(Query(key, kSetName) == value);
    // A value that was absent must still be absent: nullopt equals only nullopt.
    for (size_t i = 0; i < std::size(kNames); ++i) FUZZ_CHECK(Query(key, kNames[i]) == before[i]);
    os::CloseRegistryKey(key);
    // Clears any such file so it does not carry over into the next run; failure when there is none
    // is ignored.
    unlink((gFile + ".bad").c_str());
    return 0;
}
