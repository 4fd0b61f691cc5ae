// Feeds arbitrary bytes to the bitmap decoder, as the loader does after reading the file.
#include <cstddef>
#include <cstdint>

#include "fuzz/fuzz_support.h"
#include "textures/textures.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::optional<DecodedImage> image = DecodeBmpBytes({data, size});
    if (!image) return 0;
    FUZZ_CHECK(image->components == 3 && image->width > 0 && image->height > 0 && image->pixels);
    const size_t bytes = size_t(image->width) * image->height * 3;
    volatile uint8_t last = image->pixels[bytes - 1];
    (void)last;
    return 0;
}
