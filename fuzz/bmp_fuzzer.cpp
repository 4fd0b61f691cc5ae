// Feeds arbitrary bytes to the bitmap decoder, as the loader does after reading the file, and
// as a bitmap resource reaches it on Windows: without its file header, which is rebuilt.
#include <cstddef>
#include <cstdint>

#include "fuzz/fuzz_support.h"
#include "os/os.h"
#include "textures/textures.h"

namespace {

void Decode(std::span<const uint8_t> bytes) {
    std::optional<DecodedImage> image = DecodeBmpBytes(bytes);
    if (!image) return;
    FUZZ_CHECK(image->components == 3 && image->width > 0 && image->height > 0 && image->pixels);
    const size_t pixels = size_t(image->width) * image->height * 3;
    volatile uint8_t last = image->pixels[pixels - 1];
    (void)last;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Decode({data, size});
    const std::vector<uint8_t> file = os::BitmapFileFromDib({data, size});
    if (file.empty()) return 0;
    FUZZ_CHECK(file.size() == size + 14 && file[0] == 'B' && file[1] == 'M');
    Decode(file);
    return 0;
}
