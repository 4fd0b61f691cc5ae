// Feeds arbitrary bytes to the defaults-file parser, then reads every setting the saver
// asks for and every key the file itself holds.
#include <cstddef>
#include <cstdint>

#include "fuzz/fuzz_support.h"
#include "os/os.h"
#include "settings/settings.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    os::SetMessageBoxRecorder([](const os::MessageBoxCall&) {});
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    ParseDefaults(data, size);
    FUZZ_CHECK(gDefaultsTable.entries.size() <= kMaxDefaults);
    for (const DefaultsEntry& entry : gDefaultsTable.entries) {
        // Blanks, control bytes, 8-bit bytes and comments never reach the table.
        for (char c : entry.key + entry.value) FUZZ_CHECK(c > 32 && c <= 127 && c != ';');
        DefaultInt(entry.key);
    }
    Settings settings;
    LoadDefaults(settings);
    LookupDefault("main_web_site_url");
    return 0;
}
