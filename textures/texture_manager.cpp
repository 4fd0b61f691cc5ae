// The texture cache and the fallback chain that finds an image for every requested name.
#include <GL/gl.h>

#include <string>

#include "archive/archive.h"
#include "os/os.h"
#include "platform/platform.h"
#include "textures/textures.h"

TextureManager gTextureManager;

namespace {

constexpr std::string_view kDefaultTexture = "Textures/tex_default.tga";

bool InPack(const std::string& name) { return bool(GetAsset(name)); }

// Each extension is matched exactly as written: "Tga" or "b.tga" loads nothing.
uint32_t LoadByExtension(std::string_view name, std::string_view extension, int32_t resourceId) {
    if (extension == "bmp" || extension == "BMP") return LoadBmpTexture(name);
    if (extension == "tga" || extension == "TGA") return LoadTgaTexture(name, resourceId);
    if (extension == "jpg" || extension == "JPG") return LoadJpegTexture(name, resourceId);
    return 0;
}

}  // namespace

uint32_t GetTexture(std::string_view /*group*/, std::string_view name, int32_t resourceId) {
    auto it = gTextureManager.textures.find(name);
    if (it == gTextureManager.textures.end() || it->second == 0) LoadTexture(name, resourceId);
    it = gTextureManager.textures.find(name);
    return it == gTextureManager.textures.end() ? 0 : it->second;
}

void LoadTexture(std::string_view name, int32_t resourceId) {
    const std::string n(name);
    // The extension starts after the first dot, the base ends before the last one.
    const size_t firstDot = n.find('.');
    const std::string extension = firstDot == std::string::npos ? std::string() : n.substr(firstDot + 1);
    const std::string base = n.substr(0, n.rfind('.'));
    uint32_t& entry = gTextureManager.textures[n];

    os::LogLine("Start load " + n);
    os::LogLine("Try load original: " + n);
    if (resourceId != -1 || InPack(n)) {
        entry = LoadByExtension(n, extension, resourceId);
        os::LogLine("Texture " + n + " loaded");
        return;
    }

    for (const char* suffix : {".bmp", ".tga", ".jpg"}) {
        const std::string candidate = base + suffix;
        os::LogLine("Try load " + candidate);
        if (InPack(candidate)) {
            entry = LoadByExtension(candidate, suffix + 1, -1);
            os::LogLine("Texture " + candidate + " loaded");
            return;
        }
    }

    os::LogLine("--Unable load " + n + "-------------------------");
    os::LogLine("Loading default texture");
    entry = LoadTgaTexture(kDefaultTexture, -1);
}

void ReleaseAllTextures() {
    for (auto& [name, texture] : gTextureManager.textures) {
        const GLuint id = texture;
        glDeleteTextures(1, &id);
        GlNoteTextureOpaque(id, false);  // the name may be handed out again
    }
    gTextureManager.textures.clear();
    InvalidateGlState();  // deleting the bound texture rebinds 0
}
