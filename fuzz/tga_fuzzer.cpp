// Feeds arbitrary bytes to the TGA decoder as one embedded image. libFuzzer's input is a
// heap block of exactly its size, so any read past the end is caught.
#include <cstddef>
#include <cstdint>

#include "fuzz/fuzz_support.h"
#include "textures/textures.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::optional<DecodedImage> image = DecodeTgaBytes({data, size});
    if (!image) return 0;
    FUZZ_CHECK(image->components == 3 || image->components == 4);
    FUZZ_CHECK(image->width > 0 && image->height > 0 && image->pixels);
    // The last byte must lie inside the buffer the decoder allocated.
    const size_t bytes = size_t(image->width) * image->height * image->components;
    volatile uint8_t last = image->pixels[bytes - 1];
    (void)last;
    return 0;
}
