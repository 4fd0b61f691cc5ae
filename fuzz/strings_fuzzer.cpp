// Feeds arbitrary bytes to the strings-file reader through its temporary copy, reads every
// entry, and checks that closing leaves no file behind.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "fuzz/fuzz_support.h"
#include "settings/settings.h"

namespace {
std::string gFolder;
}

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    gFolder = fuzzsupport::ScratchFolder("strings-fuzz");
    setenv("TMPDIR", gFolder.c_str(), 1);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    StringsFile file;
    FUZZ_CHECK(OpenStrings(file, ResourceBlob{data, uint32_t(size)}));
    // Each entry consumes at least one byte, so the file ends within size + 1 reads.
    size_t reads = 0;
    while (!ReadEntry(file).empty()) FUZZ_CHECK(++reads <= size + 1);
    CloseStrings(file);
    FUZZ_CHECK(fuzzsupport::CountEntries(gFolder) == 0);
    return 0;
}
