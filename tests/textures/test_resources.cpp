/*
 * Serves generated image files as resources. Each file is built on the first call of its function
 * and kept in a static that is never changed, so the begin and end pointers in the entry table
 * stay valid until the program shuts down. UseTestResources hands over the same table each time.
 */
#include "tests/textures/test_resources.h"

#include "os/os.h"

namespace fixtures {

const Bytes& LogoTga() {
    static const Bytes bytes = SolidTga(256, 128, 32, {10, 20, 30, 128});
    return bytes;
}

const Bytes& CornerTga() {
    static const Bytes bytes = Tga(2, 2, 2, 24, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12});
    return bytes;
}

const Bytes& LoadingJpeg() {
    static const Bytes bytes = [] {
        Bytes rgb;
        for (int i = 0; i < 64 * 32; ++i) rgb.insert(rgb.end(), {200, 40, 40});
        return EncodeJpeg(64, 32, 3, rgb, true);
    }();
    return bytes;
}

void UseTestResources() {
    static const os::ResourceEntry entries[] = {
        {"CUSTOMDATA", kLogoResource, LogoTga().data(), LogoTga().data() + LogoTga().size()},
        {"CUSTOMDATA", kCornerResource, CornerTga().data(), CornerTga().data() + CornerTga().size()},
        {"CUSTOMDATA", kLoadingResource, LoadingJpeg().data(), LoadingJpeg().data() + LoadingJpeg().size()},
    };
    os::RegisterResources(entries, std::size(entries));
}

}  // namespace fixtures
