/*
 * Converts fixed dialog rectangles to pixels and decodes the preview bitmap, falling back to the
 * template's edge size without an image, so the window can still be drawn.
 */
#include "app/preview_picture.h"

#include <cstdio>

#include "archive/archive.h"

namespace {

constexpr DialogBaseUnits kPreviewUnits{6, 13};
constexpr DialogControl kPreviewWindow{0, ControlKind::Picture, {0, 0, 105, 72}};
constexpr DialogControl kPreviewPicture{0, ControlKind::Picture, {0, -1, 104, 70}};
constexpr int kPictureId = 144;

}  // namespace

PreviewPicture LoadPreviewPicture() {
    PreviewPicture picture;
    picture.window = PlaceDialogControl(kPreviewWindow, kPreviewUnits);
    picture.edge = PlaceDialogControl(kPreviewPicture, kPreviewUnits);
    const ResourceBlob blob = FindResourceBlob("BITMAP", kPictureId);
    if (!blob.data) return picture;
    std::optional<DecodedImage> image = DecodeBmpBytes({blob.data, blob.size});
    // The painter reads three bytes of each pixel, so images with fewer components are refused.
    if (!image || image->width == 0 || image->height == 0 || image->components < 3) return picture;
    // One pixel of edge on either side: an image 100 wide gives 102.
    picture.edge.width = int32_t(image->width) + 2;
    picture.edge.height = int32_t(image->height) + 2;
    picture.image = std::move(image);
    return picture;
}

std::string PreviewFailure(int32_t parentWindowNumber) {
    if (parentWindowNumber <= 0) return "the preview needs the id of the window to draw in";
    // Ample: "0x", at most eight hex digits and the terminator take 11 bytes.
    char id[32];
    std::snprintf(id, sizeof id, "0x%x", unsigned(parentWindowNumber));
    return std::string("there is no such window for the preview (window ") + id + ")";
}
