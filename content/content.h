// What the content generator makes, one entry point per group of assets.
#pragma once

#include <filesystem>

namespace content {

void WriteAllAssets(const std::filesystem::path& outDir);

// Textures/tex_default.tga: the placeholder shown where a texture is missing.
void WriteDefaultTexture(const std::filesystem::path& mainDir);

// The Christmas room: scene, models, fire, particles, textures and baked lightmaps into
// mainDir, and renders of the camera paths' first views into previewDir.
void WriteRoomAssets(const std::filesystem::path& mainDir, const std::filesystem::path& previewDir);

}  // namespace content
