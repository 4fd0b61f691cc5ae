// The three loaders: decode one image, upload it as a mipmapped GL texture and leave it bound.
#include <GL/gl.h>
#include <GL/glu.h>

#include <string>

#include "archive/archive.h"
#include "os/os.h"
#include "platform/platform.h"
#include "textures/textures.h"

namespace {

// Our decoders deliver rows without padding, so they go up with byte alignment whatever the
// current setting; the setting itself is left as the caller had it.
bool AllOpaque(const DecodedImage& image, GLenum format) {
    if (format != GL_RGBA) return true;
    const size_t texels = size_t(image.width) * image.height;
    for (size_t i = 0; i < texels; ++i) {
        if (image.pixels[i * 4 + 3] != 255) return false;
    }
    return true;
}

// A software rasterizer spends most of a frame sampling textures, and a sample from the two
// nearest mipmap levels costs it twice the work of one from the nearest: on the room's
// textures the frames cost 15 % less processor time for no difference the eye finds. Other
// drivers filter between the levels for nothing.
GLint MinificationFilter(const Renderer& renderer) {
    return renderer.softwareRenderer ? GL_LINEAR_MIPMAP_NEAREST : GL_LINEAR_MIPMAP_LINEAR;
}

GLuint Upload(const DecodedImage& image, GLint internalComponents, GLenum format) {
    GLuint texture = 0;
    glGenTextures(1, &texture);
    GlBindTexture(texture);
    // Mipmap levels average level 0, so they are opaque when it is.
    GlNoteTextureOpaque(texture, AllOpaque(image, format));
    GLint alignment = 4;
    glGetIntegerv(GL_UNPACK_ALIGNMENT, &alignment);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    gluBuild2DMipmaps(GL_TEXTURE_2D, internalComponents, GLsizei(image.width), GLsizei(image.height),
                      format, GL_UNSIGNED_BYTE, image.pixels.get());
    glPixelStorei(GL_UNPACK_ALIGNMENT, alignment);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, MinificationFilter(gRenderer));
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    return texture;
}

}  // namespace

std::optional<DecodedImage> ReadTextureImage(uint32_t texture) {
    if (!texture) return std::nullopt;
    GlBindTexture(texture);
    GLint width = 0, height = 0;
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &width);
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_HEIGHT, &height);
    if (width < 1 || height < 1) return std::nullopt;
    DecodedImage image;
    image.components = 4;
    image.width = uint32_t(width);
    image.height = uint32_t(height);
    image.pixels = std::make_unique<uint8_t[]>(size_t(width) * size_t(height) * 4);
    GLint alignment = 4;
    glGetIntegerv(GL_PACK_ALIGNMENT, &alignment);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_UNSIGNED_BYTE, image.pixels.get());
    glPixelStorei(GL_PACK_ALIGNMENT, alignment);
    return image;
}

void SampleAsLightmap(uint32_t texture) {
    if (!texture || !gRenderer.softwareRenderer) return;
    GlBindTexture(texture);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
}

uint32_t LoadTgaTexture(std::string_view name, int32_t resourceId) {
    const std::optional<DecodedImage> image = DecodeTga(name, resourceId);
    if (!image) {
        os::ShowMessageBox("Unable open " + std::string(name), "Error");
        os::EndProcess(0);
    }
    const bool alpha = image->components == 4;
    return Upload(*image, alpha ? 4 : 3, alpha ? GL_RGBA : GL_RGB);
}

// JPEGs and bitmaps decode straight from the asset's bytes: no temporary file exists that a
// kill could leave behind.
uint32_t LoadJpegTexture(std::string_view name, int32_t resourceId) {
    std::optional<DecodedImage> image;
    if (resourceId != -1) {
        const ResourceBlob blob = FindResourceBlob("CUSTOMDATA", resourceId);
        image = DecodeJpegBytes({blob.data, blob.data ? blob.size : 0});
    } else {
        const AssetBytes asset = GetAsset(name);
        image = DecodeJpegBytes({asset.data.get(), asset.data ? asset.size : 0});
    }
    if (!image) os::EndProcess(0);
    return Upload(*image, 3, GL_RGB);
}

uint32_t LoadBmpTexture(std::string_view name) {
    std::optional<DecodedImage> image;
    if (const AssetBytes asset = GetAsset(name)) {
        image = DecodeBmpBytes({asset.data.get(), asset.size});
        if (!image) os::ShowMessageBox("Unable to read bitmap " + std::string(name), "Error");
    } else {
        image = ReadBmpFile(std::string(name));  // a loose file beside the working directory
    }
    if (!image) os::EndProcess(0);
    const GLuint texture = Upload(*image, 4, GL_RGB);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    return texture;
}
