// What the content generator makes, one entry point per group of assets.
#pragma once

#include <filesystem>

#include "content/image.h"

namespace content {

void WriteAllAssets(const std::filesystem::path& outDir);

// The folders of the two archives: main/{Models,Music,Particles,Sprites,Textures} and
// overlay/Textures.
void WriteArchiveFolders(const std::filesystem::path& outDir);

// Textures/tex_default.tga: the placeholder shown where a texture is missing.
void WriteDefaultTexture(const std::filesystem::path& mainDir);

// The Christmas room: scene, models, fire, particles, textures and baked lightmaps into
// mainDir, and renders of the camera paths' first views into previewDir. Returns the render
// of the whole room (640 × 480) that the loading and dialog pictures show.
Image WriteRoomAssets(const std::filesystem::path& mainDir, const std::filesystem::path& previewDir);

// Textures/ of the overlay archive: countdown titles, unit words, greetings, clock symbols.
void WriteOverlayTextures(const std::filesystem::path& overlayDir);

// The loading screen's resources: Notification/loading.jpg (640 × 480, progressive) and
// the corner pictures Logo/4loader_{rd,ld,lu,ru}.tga.
// `room` is the room generator's render (a painted room stands in for any other size).
void WriteLoadingPictures(const std::filesystem::path& resourcesDir, const Image& room);

// settings.bmp (220 × 140) and preview.bmp (154 × 112), uncompressed 24-bit bitmaps of the
// room, and icon.tga (48 × 48, 32-bit).
void WriteDialogPictures(const std::filesystem::path& resourcesDir, const Image& room);

}  // namespace content
