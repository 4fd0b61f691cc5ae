// The settings dialog's picture (220 × 140), the preview picture (154 × 112) and the icon.
#include <algorithm>

#include "content/content.h"
#include "content/painted_room.h"

namespace content {

namespace {

// The room cropped to the picture's shape around its centre, scaled down, with the name.
Image RoomThumbnail(const Image& render, int width, int height) {
    Canvas room = RoomPicture(render);
    const float aspect = float(width) / float(height);
    int cropW = room.width, cropH = int(float(room.width) / aspect);
    if (cropH > room.height) cropH = room.height, cropW = int(float(room.height) * aspect);
    Canvas crop(cropW, cropH);
    const int ox = (room.width - cropW) / 2, oy = (room.height - cropH) / 2;
    for (int y = 0; y < cropH; ++y)
        for (int x = 0; x < cropW; ++x) crop.At(x, y) = room.At(ox + x, oy + y);
    Canvas small = Resample(crop, width, height);
    PaintName(small, width * 0.5f, height * 0.84f, width * 0.6f, height * 0.2f);
    return ToImage(small);
}

Image Icon(int size) {
    Canvas canvas(size, size);
    PaintTree(canvas, size * 0.5f, size * 0.02f, size * 0.98f, size * 0.42f, 5);
    return ToImage(canvas);
}

}  // namespace

void WriteDialogPictures(const std::filesystem::path& resourcesDir, const Image& room) {
    WriteBmp(resourcesDir / "settings.bmp", RoomThumbnail(room, 220, 140));
    WriteBmp(resourcesDir / "preview.bmp", RoomThumbnail(room, 154, 112));
    WriteTga(resourcesDir / "icon.tga", Icon(48), 32);
}

}  // namespace content
