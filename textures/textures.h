// Textures: the TGA, JPEG and BMP decoders and the texture manager that turns image assets
// into GL texture objects, loading each name once through a chain of fallbacks.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>

// ---------------------------------------------------------------------------- decoded images
// What every decoder delivers: rows one after the other without padding, each pixel
// R, G, B[, A].
struct DecodedImage {
    uint32_t components = 0;  // 3 or 4
    uint32_t width = 0;
    uint32_t height = 0;
    std::unique_ptr<uint8_t[]> pixels;  // width * height * components bytes
};

// ---------------------------------------------------------------------------- TGA
// The image in "CUSTOMDATA" resource `resourceId`, or for id -1 the asset `assetName`.
// Run-length (type 10, 24/32 bits) and uncompressed (16/24/32 bits) images, delivered bottom
// row first whatever origin the file gives; a colour map in a true-colour file is skipped.
// Fails when the source is absent or its bytes do not hold the image.
std::optional<DecodedImage> DecodeTga(std::string_view assetName, int32_t resourceId);
std::optional<DecodedImage> DecodeTgaBytes(std::span<const uint8_t> bytes);

// ---------------------------------------------------------------------------- JPEG
// RGB rows, top row first. Shows "Unable to load JPG File!" and fails when the file cannot be
// opened or is not a readable JPEG.
std::optional<DecodedImage> DecodeJpegFile(const std::string& path);
// The same from bytes in memory, so no file is needed.
std::optional<DecodedImage> DecodeJpegBytes(std::span<const uint8_t> bytes);

// ---------------------------------------------------------------------------- BMP
// Uncompressed Windows bitmaps of 1, 4, 8, 16, 24 or 32 bits, bottom-up or top-down, as
// 3-component rows bottom first. ReadBmpFile shows its own message on failure.
std::optional<DecodedImage> ReadBmpFile(const std::string& path);
std::optional<DecodedImage> DecodeBmpBytes(std::span<const uint8_t> bytes);

// ---------------------------------------------------------------------------- texture manager
// Every GL texture of the program, by the exact name it was requested under. A value of 0
// means nothing has been created for that name yet.
struct TextureManager {
    std::map<std::string, uint32_t, std::less<>> textures;
};
extern TextureManager gTextureManager;

// The texture for `name`, loaded on first request (or while its entry is still 0). The group
// label only says who asks. Returns 0 when nothing could be created for the name.
uint32_t GetTexture(std::string_view group, std::string_view name, int32_t resourceId = -1);
// Runs the fallback chain for `name` and stores what it creates in the name's entry.
void LoadTexture(std::string_view name, int32_t resourceId);
// Deletes every texture and empties the map; the GL context must still be current.
void ReleaseAllTextures();

// The loaders: each creates one GL texture, leaves it bound and returns its name. A failure
// shows a message and ends the process with status 0.
uint32_t LoadTgaTexture(std::string_view name, int32_t resourceId);
uint32_t LoadJpegTexture(std::string_view name, int32_t resourceId);
uint32_t LoadBmpTexture(std::string_view name);
// The first level of a GL texture as 4-component rows, bottom first as it was uploaded; none
// for texture 0 or one without a level. Leaves it bound.
std::optional<DecodedImage> ReadTextureImage(uint32_t texture);
// A lightmap's texel lights a patch of the room wider than the pixels it covers wherever the
// room is seen, so its mipmaps are never chosen; on a software rasterizer the texture is
// sampled without them, which spares the level computation for its unit. Leaves it bound.
void SampleAsLightmap(uint32_t texture);
