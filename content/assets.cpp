#include "content/content.h"
#include "content/image.h"

namespace content {

void WriteAllAssets(const std::filesystem::path& outDir) {
    WriteDefaultTexture(outDir / "main");
    WriteRoomAssets(outDir / "main", outDir / "preview");
}

void WriteDefaultTexture(const std::filesystem::path& mainDir) {
    // A grey and magenta checkerboard: neutral, yet plainly a placeholder when it shows.
    Image image(64, 64);
    for (int y = 0; y < 64; ++y) {
        for (int x = 0; x < 64; ++x) {
            bool odd = ((x / 8) + (y / 8)) % 2;
            uint8_t* p = image.At(x, y);
            p[0] = odd ? 200 : 96;
            p[1] = odd ? 40 : 96;
            p[2] = odd ? 200 : 96;
            p[3] = 255;
        }
    }
    WriteTga(mainDir / "Textures" / "tex_default.tga", image, 24);
}

}  // namespace content
