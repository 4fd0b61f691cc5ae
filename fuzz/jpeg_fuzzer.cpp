// Feeds arbitrary bytes to the JPEG decoder through a file, as the texture loader does, so
// that every error the library raises goes through our jump back out of it. Every failure
// must say so exactly once, and nothing may be left allocated (LeakSanitizer checks).
#include <sys/mman.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz/fuzz_support.h"
#include "os/os.h"
#include "textures/textures.h"

namespace {

int gFile = -1;
std::string gPath;
int gMessages = 0;

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    gFile = memfd_create("jpeg-input", 0);
    FUZZ_CHECK(gFile >= 0);
    gPath = "/proc/self/fd/" + std::to_string(gFile);
    os::SetMessageBoxRecorder([](const os::MessageBoxCall& call) {
        FUZZ_CHECK(call.text == "Unable to load JPG File!");
        ++gMessages;
    });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FUZZ_CHECK(ftruncate(gFile, 0) == 0);
    FUZZ_CHECK(pwrite(gFile, data, size, 0) == ssize_t(size));
    gMessages = 0;
    std::optional<DecodedImage> image = DecodeJpegFile(gPath);
    if (!image) {
        FUZZ_CHECK(gMessages == 1);
        return 0;
    }
    FUZZ_CHECK(gMessages == 0);
    FUZZ_CHECK(image->components == 3 && image->width > 0 && image->height > 0 && image->pixels);
    const size_t bytes = size_t(image->width) * image->height * 3;
    volatile uint8_t last = image->pixels[bytes - 1];
    (void)last;
    return 0;
}
