// The loading screen's pictures: the background with the word LOADING, the logo for the
// lower-right corner and the three transparent corners.
#include "content/content.h"
#include "content/lettering.h"
#include "content/painted_room.h"

namespace content {

namespace {

Image LoadingPicture(const Image& room) {
    Canvas canvas = RoomPicture(room);
    // A soft dark band behind the word, so that it reads over the tree.
    for (int y = 0; y < canvas.height; ++y) {
        float k = 0.45f * SmoothStep(70, 0, std::abs(y - 240.0f));
        for (int x = 0; x < canvas.width; ++x) BlendPixel(canvas, x, y, {0.03f, 0.01f, 0.01f, 1}, k);
    }
    const Font& font = GeneratorFonts().serif;
    const float tracking = 14;
    float size = FitTextSize(font, "LOADING", 470, 80, tracking);
    Mask letters = RenderTextCentred(canvas.width, canvas.height, font, "LOADING", size, 320, 240, tracking);
    LetterStyle style = WarmGoldStyle(3.5f);
    style.highlight = 1.0f;
    style.shadowBlur = 8, style.shadowDx = 3, style.shadowDy = 5;
    style.glowRadius = 22;
    style.glow = {1.0f, 0.7f, 0.3f, 0.45f};
    PaintLettering(canvas, letters, style);
    return ToImage(canvas);
}

Image Logo() {
    Canvas canvas(256, 128);
    // Gold on a dark rim and a warm glow: it reads over any part of the picture.
    PaintName(canvas, 128, 72, 220, 70);
    // A star above the name.
    FillShape(canvas, {112, 4, 144, 36}, Star(128, 22, 15, 6.5f, 5, 0),
              [](float, float y) { return Mix(Rgb(255, 246, 190), Rgb(236, 170, 40), Clamp01((y - 7) / 30)); });
    Glow(canvas, 128, 22, 6, Rgb(255, 220, 120, 0.8f), 5);
    FadeBorder(canvas, 2);
    return ToImage(canvas);
}

}  // namespace

void WriteLoadingPictures(const std::filesystem::path& resourcesDir, const Image& room) {
    WriteJpeg(resourcesDir / "Notification" / "loading.jpg", LoadingPicture(room), 88, true);
    // The corner pictures carry the version 2 footer, like the ones they replace.
    WriteTga(resourcesDir / "Logo" / "4loader_rd.tga", Logo(), 32, true);
    Image clear(1, 1);
    clear.rgba = {255, 255, 255, 0};  // one fully transparent white pixel
    for (const char* corner : {"4loader_ld.tga", "4loader_lu.tga", "4loader_ru.tga"})
        WriteTga(resourcesDir / "Logo" / corner, clear, 32, true);
}

}  // namespace content
