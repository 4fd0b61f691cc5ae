// What the fuzz targets share: a private scratch folder for the readers that go through
// files, and a check that stops the run with the input that broke it.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <string>

namespace fuzzsupport {

// A fresh folder below $TMPDIR (or /tmp), removed with its content when the process exits.
std::string ScratchFolder(const char* name);
// The names in the folder, excluding "." and "..".
size_t CountEntries(const std::string& folder);

}  // namespace fuzzsupport

// A broken promise of the code under test: libFuzzer keeps the input as a crash.
#define FUZZ_CHECK(condition)                                                         \
    do {                                                                              \
        if (!(condition)) {                                                           \
            std::fprintf(stderr, "%s:%d: check failed: %s\n", __FILE__, __LINE__, #condition); \
            std::abort();                                                             \
        }                                                                             \
    } while (0)
