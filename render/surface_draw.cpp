// The room's geometry in GL: one static buffer (or the client array), one draw per batch and
// pass, lightmaps and glow maps as extra passes over the base pass's depth values.
#include <GL/glew.h>

#include <algorithm>
#include <cstdint>

#include "platform/platform.h"
#include "render/render.h"

bool gSceneBufferReleased = false;
bool gTwoPassLightmaps = false;

namespace {

constexpr int32_t kStride = int32_t(sizeof(SceneVertex));
constexpr uint32_t kUvOffset = 24, kLightmapUvOffset = 32;

// Where the bound scene arrays start: null with the buffer object (offsets), else the client
// array.
const void* gArrayBase = nullptr;

const void* At(const void* base, uintptr_t offset) {
    return reinterpret_cast<const void*>(reinterpret_cast<uintptr_t>(base) + offset);
}

const void* CurrentBase() {
    // After a draw from client memory the buffer offsets mean nothing: use the client copy.
    return gSceneBufferReleased ? static_cast<const void*>(gSceneVertices.data()) : gArrayBase;
}

// The passes drawn over a batch's range after the base pass, in order. Each touches exactly
// the base pass's pixels (depth EQUAL, no depth writes) and combines its texture with them:
// the glow map adds, the lightmap multiplies (for an opaque texel, destination × lightmap).
// A multiplying pass can instead ride on the base pass's draw in the second texture unit
// (MODULATE: the same product for opaque texels, one draw instead of two, which halves the
// fill cost of the room on a software rasterizer); it does so when the batch has no pass
// between the two and is not additive.
struct ExtraPass {
    uint8_t SurfaceBatch::*flag;
    uint32_t SurfaceBatch::*texture;
    GLenum blendSource, blendDest;
    uint32_t texCoordOffset;
    bool foldsIntoBasePass;
};
constexpr ExtraPass kExtraPasses[] = {
    {&SurfaceBatch::hasIllumination, &SurfaceBatch::illuminationTexture, GL_SRC_COLOR, GL_ONE, kUvOffset, false},
    {&SurfaceBatch::hasLightmap, &SurfaceBatch::lightmapTexture, GL_ONE_MINUS_SRC_ALPHA, GL_SRC_COLOR,
     kLightmapUvOffset, true},
};
constexpr const ExtraPass& kLightmapPass = kExtraPasses[1];

bool FoldsLightmap(const SurfaceBatch& batch) {
    return batch.*kLightmapPass.flag && !batch.additive && !batch.hasIllumination && LightmapsInBasePass();
}

// The base pass draws unlit in the current colour, which the object-list pass sets to opaque
// white; an additive batch blends whatever its alpha.
bool ShowsOnlyOpaqueTexels(const SurfaceBatch& batch, bool untextured, bool foldLightmap) {
    if (batch.additive) return false;
    if (foldLightmap && !GlTextureIsOpaque(batch.*kLightmapPass.texture)) return false;
    if (batch.hasEnvironmentMap) return GlTextureIsOpaque(batch.environmentTexture);
    return untextured || GlTextureIsOpaque(batch.diffuseTexture);
}

void DrawRange(const SurfaceBatch& batch) { glDrawArrays(GL_TRIANGLES, batch.firstVertex, batch.vertexCount); }

void DrawExtraPass(const SurfaceBatch& batch, const ExtraPass& pass) {
    if (pass.texCoordOffset != kUvOffset) GlTexCoordPointer(kStride, CurrentBase(), pass.texCoordOffset);
    GlDepthMask(false);
    GlSetEnabled(GlCap::Blend, true);
    GlSetEnabled(GlCap::AlphaTest, true);
    GlSetEnabled(GlCap::Lighting, false);
    GlBlendFunc(pass.blendSource, pass.blendDest);
    GlSetEnabled(GlCap::Texture2D, true);
    GlBindTexture(batch.*pass.texture);
    GlDepthFunc(GL_EQUAL);
    DrawRange(batch);
    GlBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    GlSetEnabled(GlCap::Lighting, true);
    GlDepthFunc(GL_LESS);
    GlDepthMask(true);
    if (pass.texCoordOffset != kUvOffset) GlTexCoordPointer(kStride, CurrentBase(), kUvOffset);
}

void SetTexGen(bool on) {
    GlSetEnabled(GlCap::TexGenS, on);
    GlSetEnabled(GlCap::TexGenT, on);
    GlSetEnabled(GlCap::TexGenR, on);
}

}  // namespace

bool LightmapsInBasePass() { return !gTwoPassLightmaps && GlHasSecondUnit(); }

void UploadSceneVertices(Scene& scene) {
    GLuint buffer = 0;
    glGenBuffersARB(1, &buffer);
    scene.vertexBuffer = buffer;
    GlBindArrayBuffer(buffer);
    glBufferDataARB(GL_ARRAY_BUFFER_ARB, GLsizeiptrARB(gSceneVertices.size() * sizeof(SceneVertex)),
                    gSceneVertices.data(), GL_STATIC_DRAW_ARB);
    glVertexPointer(3, GL_FLOAT, kStride, At(nullptr, 0));
    glNormalPointer(GL_FLOAT, kStride, At(nullptr, 12));
    GlTexCoordPointer(kStride, nullptr, kUvOffset);
    GlBindArrayBuffer(0);
}

void BindSceneVertices(const Scene& scene) {
    // Once per pass the array state is set in full: the particle and model draws between
    // passes set up arrays of their own.
    InvalidateGlArrays();
    const void* base = nullptr;
    if (scene.vertexBuffer) {
        GlBindArrayBuffer(scene.vertexBuffer);
        gSceneBufferReleased = false;
    } else {
        base = gSceneVertices.data();
    }
    gArrayBase = base;
    GlSetClientArray(GlClientArray::Vertex, true);
    GlSetClientArray(GlClientArray::Normal, true);
    GlSetClientArray(GlClientArray::TexCoord, true);
    // A model or particle draw may have left a colour array on; the scene has no colours.
    GlSetClientArray(GlClientArray::Color, false);
    glVertexPointer(3, GL_FLOAT, kStride, At(base, 0));
    glNormalPointer(GL_FLOAT, kStride, At(base, 12));
    GlTexCoordPointer(kStride, base, kUvOffset);
    if (LightmapsInBasePass()) GlSecondTexCoordArray(true, kStride, base, kLightmapPass.texCoordOffset);
}

void ReleaseSecondUnit() {
    if (!GlHasSecondUnit()) return;
    GlSetSecondTexture(0);
    GlSecondTexCoordArray(false, 0, nullptr, 0);
}

void UnbindSceneVertices(const Scene& scene) {
    ReleaseSecondUnit();
    GlSetClientArray(GlClientArray::Vertex, false);
    GlSetClientArray(GlClientArray::Normal, false);
    GlSetClientArray(GlClientArray::TexCoord, false);
    GlSetClientArray(GlClientArray::Color, false);
    if (scene.vertexBuffer) GlBindArrayBuffer(0);
}

void DrawSurfaceBatch(const SurfaceBatch& batch, bool untextured) {
    const bool foldLightmap = FoldsLightmap(batch);
    if (LightmapsInBasePass()) GlSetSecondTexture(foldLightmap ? batch.*kLightmapPass.texture : 0);
    const bool opaque = ShowsOnlyOpaqueTexels(batch, untextured, foldLightmap);
    GlSetEnabled(GlCap::Lighting, false);
    GlSetEnabled(GlCap::Blend, !opaque);
    GlSetEnabled(GlCap::AlphaTest, !opaque);
    GlDepthMask(true);
    GlBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    GlSetEnabled(GlCap::Texture2D, !untextured);
    GlBindTexture(batch.diffuseTexture);
    // Every pass of a batch draws unlit in opaque white, where modulating gives the texel as
    // it is: replacing gives the same pixels, and a software rasterizer neither interpolates
    // the colour nor multiplies by it.
    GlTexEnvMode(GL_REPLACE);
    if (batch.hasEnvironmentMap) {
        GlSetEnabled(GlCap::Texture2D, true);
        GlBindTexture(batch.environmentTexture);
        GlTexEnvMode(GL_ADD);
        // Sphere mapping exists for S and T only; R keeps its own mode.
        glTexGeni(GL_S, GL_TEXTURE_GEN_MODE, GL_SPHERE_MAP);
        glTexGeni(GL_T, GL_TEXTURE_GEN_MODE, GL_SPHERE_MAP);
        SetTexGen(true);
    }
    if (batch.twoSided) GlSetEnabled(GlCap::CullFace, false);
    if (batch.additive) {
        GlSetEnabled(GlCap::Lighting, false);
        GlSetEnabled(GlCap::Blend, true);
        GlDepthMask(false);
        glColor4f(1, 1, 1, 1);
        GlBlendFunc(GL_SRC_ALPHA, GL_ONE);
    }
    DrawRange(batch);
    if (batch.additive) {
        GlSetEnabled(GlCap::Lighting, true);
        GlSetEnabled(GlCap::Blend, false);
        GlDepthMask(true);
        GlBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    }
    if (foldLightmap) {
        // What the lightmap pass would have left.
        GlSetEnabled(GlCap::Lighting, true);
        GlDepthFunc(GL_LESS);
    }
    for (const ExtraPass& pass : kExtraPasses) {
        if (batch.*pass.flag && !(pass.foldsIntoBasePass && foldLightmap)) DrawExtraPass(batch, pass);
    }
    if (batch.twoSided) GlSetEnabled(GlCap::CullFace, true);
    if (batch.hasEnvironmentMap) {
        GlSetEnabled(GlCap::Texture2D, false);
        GlTexEnvMode(GL_MODULATE);
        SetTexGen(false);
    }
}

int32_t MaxGlLights() {
    static int32_t slots = [] {
        GLint n = 8;
        glGetIntegerv(GL_MAX_LIGHTS, &n);
        return std::max<int32_t>(n, 8);
    }();
    return slots;
}

void EnableObjectLights(const SceneObject& object) {
    static constexpr GLfloat kSpecular[4] = {0.21f, 0.21f, 0.21f, 1.0f};
    const size_t slots = std::min(object.lights.size(), size_t(MaxGlLights()));
    for (size_t i = 0; i < slots; ++i) {
        const SceneLight& light = *object.lights[i];
        const GLenum slot = GLenum(GL_LIGHT0 + i);
        glMaterialfv(GL_FRONT_AND_BACK, GL_SPECULAR, kSpecular);
        glLightfv(slot, GL_AMBIENT, light.ambient);
        glLightfv(slot, GL_DIFFUSE, light.diffuse);
        glLightfv(slot, GL_SPECULAR, light.specular);
        glLightf(slot, GL_SPOT_EXPONENT, 30);
        glLightfv(slot, GL_POSITION, light.position);
        glLightf(slot, GL_LINEAR_ATTENUATION, light.attenuationDistance * 0.000002f);
        glEnable(slot);
    }
    GlSetEnabled(GlCap::Lighting, true);
}

void DisableObjectLights(const SceneObject& object) {
    const size_t slots = std::min(object.lights.size(), size_t(MaxGlLights()));
    for (size_t i = 0; i < slots; ++i) glDisable(GLenum(GL_LIGHT0 + i));
    GlSetEnabled(GlCap::Lighting, true);
}
