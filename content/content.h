// What the content generator makes, one entry point per group of assets.
#pragma once

#include <filesystem>

namespace content {

void WriteAllAssets(const std::filesystem::path& outDir);

// Textures/tex_default.tga: the placeholder shown where a texture is missing.
void WriteDefaultTexture(const std::filesystem::path& mainDir);

// Textures/ of the overlay archive: countdown titles, unit words, greetings, clock symbols.
void WriteOverlayTextures(const std::filesystem::path& overlayDir);

}  // namespace content
