#include "content/content.h"
#include "content/image.h"
#include "content/music.h"

namespace content {

void WriteAllAssets(const std::filesystem::path& outDir) {
    WriteArchiveFolders(outDir);
    WriteDefaultTexture(outDir / "main");
    const Image room = WriteRoomAssets(outDir / "main", outDir / "preview");
    WriteMusic(outDir / "main");
    WriteOverlayTextures(outDir / "overlay");
    WriteLoadingPictures(outDir / "resources", room);
    WriteDialogPictures(outDir / "resources", room);
}

void WriteArchiveFolders(const std::filesystem::path& outDir) {
    // Every folder of the archives exists even before anything is written into it.
    for (const char* folder : {"Models", "Music", "Particles", "Sprites", "Textures"})
        std::filesystem::create_directories(outDir / "main" / folder);
    std::filesystem::create_directories(outDir / "overlay" / "Textures");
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
