// The GL state cache: what the passes last set, so that a setter issues a call only when the
// value changes. A field that may have been changed by a call made elsewhere is forgotten
// (InvalidateGlState) and the next setter issues its call whatever the value.
#include <GL/glew.h>

#include <cstdint>
#include <vector>

#include "platform/platform.h"

GlState gGlState;

namespace {

// Indexed by the GlCap value, so the order here must follow the enumerators; a swapped pair would
// switch the wrong capability.
constexpr GLenum kCapNames[int(GlCap::Count)] = {
    GL_BLEND,        GL_ALPHA_TEST,   GL_LIGHTING,     GL_TEXTURE_2D, GL_CULL_FACE,
    GL_DEPTH_TEST,   GL_FOG,          GL_TEXTURE_GEN_S, GL_TEXTURE_GEN_T, GL_TEXTURE_GEN_R,
};
constexpr GLenum kClientArrayNames[int(GlClientArray::Count)] = {
    GL_VERTEX_ARRAY, GL_NORMAL_ARRAY, GL_TEXTURE_COORD_ARRAY, GL_COLOR_ARRAY,
};

// Counts setter updates that got past the cache, not single GL calls: GlSetSecondTexture can make
// four calls and still adds one.
void Count() { ++gGlState.issuedCalls; }

}  // namespace

void InvalidateGlState() {
    // The call counter is a running total and not GL state, so it is carried across the reset.
    const uint64_t issued = gGlState.issuedCalls;
    gGlState = GlState{};
    gGlState.issuedCalls = issued;
}

void InvalidateGlArrays() {
    // -1 equals neither 0 nor 1, so the next GlSetClientArray issues its call for either value.
    // Textures, blending and the other fields stay known.
    for (int8_t& known : gGlState.clientArrays) known = -1;
    gGlState.arrayBufferKnown = false;
    gGlState.texCoordKnown = false;
    gGlState.secondTexCoordKnown = false;
}

// Texture2D is a per-unit switch in GL. The cached value describes unit 0, which must be the
// active unit here.
void GlSetEnabled(GlCap cap, bool on) {
    int8_t& known = gGlState.enabled[int(cap)];
    if (known == int8_t(on)) return;
    known = int8_t(on);
    Count();
    if (on) glEnable(kCapNames[int(cap)]);
    else glDisable(kCapNames[int(cap)]);
}

void GlSetClientArray(GlClientArray array, bool on) {
    int8_t& known = gGlState.clientArrays[int(array)];
    if (known == int8_t(on)) return;
    known = int8_t(on);
    Count();
    if (on) glEnableClientState(kClientArrayNames[int(array)]);
    else glDisableClientState(kClientArrayNames[int(array)]);
}

void GlBindTexture(uint32_t texture) {
    // Name 0 is a valid binding, so a separate flag is needed to tell "nothing bound" from "not
    // known".
    if (gGlState.textureKnown && gGlState.texture == texture) return;
    gGlState.textureKnown = true;
    gGlState.texture = texture;
    Count();
    glBindTexture(GL_TEXTURE_2D, texture);
}

void GlBlendFunc(uint32_t source, uint32_t dest) {
    // One GL call sets both factors, so a change in either one sends the pair.
    if (gGlState.blendSource == source && gGlState.blendDest == dest) return;
    gGlState.blendSource = source;
    gGlState.blendDest = dest;
    Count();
    glBlendFunc(source, dest);
}

void GlDepthFunc(uint32_t func) {
    if (gGlState.depthFunc == func) return;
    gGlState.depthFunc = func;
    Count();
    glDepthFunc(func);
}

void GlColourMask(bool write) {
    if (gGlState.colourMask == int8_t(write)) return;
    gGlState.colourMask = int8_t(write);
    Count();
    const GLboolean w = write ? GL_TRUE : GL_FALSE;
    glColorMask(w, w, w, w);
}

// glClear obeys this mask too: the depth buffer is not cleared while depth writes are off.
void GlDepthMask(bool write) {
    if (gGlState.depthMask == int8_t(write)) return;
    gGlState.depthMask = int8_t(write);
    Count();
    glDepthMask(write ? GL_TRUE : GL_FALSE);
}

void GlAlphaFunc(uint32_t func, float reference) {
    if (gGlState.alphaFunc == func && gGlState.alphaReference == reference) return;
    gGlState.alphaFunc = func;
    gGlState.alphaReference = reference;
    Count();
    glAlphaFunc(func, reference);
}

void GlTexEnvMode(uint32_t mode) {
    if (gGlState.texEnvMode == mode) return;
    gGlState.texEnvMode = mode;
    Count();
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GLint(mode));
}

void GlBindFramebuffer(uint32_t framebuffer) {
    if (gGlState.framebufferKnown && gGlState.framebuffer == framebuffer) return;
    // Without the entry points nothing but the window's framebuffer was ever bound.
    if (!glBindFramebuffer) return;
    gGlState.framebufferKnown = true;
    gGlState.framebuffer = framebuffer;
    Count();
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
}

void GlBindArrayBuffer(uint32_t buffer) {
    // Binding the same buffer again returns before the pointers are forgotten, so passes that
    // share a buffer keep their texture coordinate setup.
    if (gGlState.arrayBufferKnown && gGlState.arrayBuffer == buffer) return;
    gGlState.arrayBufferKnown = true;
    gGlState.arrayBuffer = buffer;
    // A pointer set up while another buffer was bound means something else now.
    gGlState.texCoordKnown = false;
    gGlState.secondTexCoordKnown = false;
    Count();
    glBindBufferARB(GL_ARRAY_BUFFER_ARB, buffer);
}

// Sets the array of client unit 0. Base and offset are compared separately, so the same address
// split differently is sent again, which costs a call but changes nothing.
void GlTexCoordPointer(int32_t stride, const void* base, uint32_t offset) {
    if (gGlState.texCoordKnown && gGlState.texCoordBase == base && gGlState.texCoordOffset == offset &&
        gGlState.texCoordStride == stride)
        return;
    gGlState.texCoordKnown = true;
    gGlState.texCoordBase = base;
    gGlState.texCoordOffset = offset;
    gGlState.texCoordStride = stride;
    Count();
    // With a buffer bound the base is null and the pointer is a byte offset into the buffer.
    glTexCoordPointer(2, GL_FLOAT, stride, reinterpret_cast<const void*>(reinterpret_cast<uintptr_t>(base) + offset));
}

void GlSetSecondTexture(uint32_t texture) {
    if (gGlState.secondUnitKnown && gGlState.secondTexture == texture) return;
    // Unit 1 is enabled only when it was not known to be on. Going from 0 to 7 enables and binds,
    // from 7 to 9 only binds, and from 9 to 0 only disables.
    const bool wasOn = gGlState.secondUnitKnown && gGlState.secondTexture != 0;
    gGlState.secondUnitKnown = true;
    gGlState.secondTexture = texture;
    Count();
    glActiveTextureARB(GL_TEXTURE1_ARB);
    if (texture) {
        if (!wasOn) glEnable(GL_TEXTURE_2D);
        glBindTexture(GL_TEXTURE_2D, texture);
    } else {
        glDisable(GL_TEXTURE_2D);
    }
    // The other setters do not select a unit, so unit 0 must be active again before they run.
    glActiveTextureARB(GL_TEXTURE0_ARB);
}

void GlSecondTexCoordArray(bool on, int32_t stride, const void* base, uint32_t offset) {
    // Off is recorded as null; an array at offset 0 of a buffer is not something we draw.
    const void* pointer = on ? reinterpret_cast<const void*>(reinterpret_cast<uintptr_t>(base) + offset) : nullptr;
    if (gGlState.secondTexCoordKnown && gGlState.secondTexCoordPointer == pointer) return;
    gGlState.secondTexCoordKnown = true;
    gGlState.secondTexCoordPointer = pointer;
    Count();
    // GL keeps the client unit for arrays apart from the active unit for textures, so
    // GlSetSecondTexture does not select it.
    glClientActiveTextureARB(GL_TEXTURE1_ARB);
    if (on) {
        glTexCoordPointer(2, GL_FLOAT, stride, pointer);
        // Called directly because the clientArrays entry for texture coordinates records unit 0;
        // going through GlSetClientArray would mix up the two units.
        glEnableClientState(GL_TEXTURE_COORD_ARRAY);
    } else {
        glDisableClientState(GL_TEXTURE_COORD_ARRAY);
    }
    glClientActiveTextureARB(GL_TEXTURE0_ARB);
}

// texel × texel + previous for the colour, previous for the alpha. The sources stay set when
// the mode goes back to modulate, which ignores them.
constexpr GLenum kAddsSquareOfTexel[][2] = {
    {GL_TEXTURE_ENV_MODE, GL_COMBINE_ARB},   {GL_COMBINE_RGB_ARB, GL_MODULATE_ADD_ATI},
    {GL_SOURCE0_RGB_ARB, GL_TEXTURE},        {GL_OPERAND0_RGB_ARB, GL_SRC_COLOR},
    {GL_SOURCE1_RGB_ARB, GL_PREVIOUS_ARB},   {GL_OPERAND1_RGB_ARB, GL_SRC_COLOR},
    {GL_SOURCE2_RGB_ARB, GL_TEXTURE},        {GL_OPERAND2_RGB_ARB, GL_SRC_COLOR},
    {GL_COMBINE_ALPHA_ARB, GL_REPLACE},      {GL_SOURCE0_ALPHA_ARB, GL_PREVIOUS_ARB},
    {GL_OPERAND0_ALPHA_ARB, GL_SRC_ALPHA},
};

void GlSecondUnitAddsReflection(bool on) {
    if (gGlState.secondUnitAddsReflection == int8_t(on)) return;
    gGlState.secondUnitAddsReflection = int8_t(on);
    Count();
    glActiveTextureARB(GL_TEXTURE1_ARB);
    if (on) {
        for (const auto& [name, value] : kAddsSquareOfTexel) glTexEnvi(GL_TEXTURE_ENV, name, GLint(value));
        // Sphere mapping makes S and T only.
        glTexGeni(GL_S, GL_TEXTURE_GEN_MODE, GL_SPHERE_MAP);
        glTexGeni(GL_T, GL_TEXTURE_GEN_MODE, GL_SPHERE_MAP);
        glEnable(GL_TEXTURE_GEN_S);
        glEnable(GL_TEXTURE_GEN_T);
    } else {
        glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
        glDisable(GL_TEXTURE_GEN_S);
        glDisable(GL_TEXTURE_GEN_T);
    }
    glActiveTextureARB(GL_TEXTURE0_ARB);
}

bool GlHasSecondUnit() {
    static const bool has = [] {
        GLint units = 1;
        glGetIntegerv(GL_MAX_TEXTURE_UNITS_ARB, &units);
        return units >= 2 && glActiveTextureARB && glClientActiveTextureARB;
    }();
    return has;
}

bool GlCanAddReflectionOnSecondUnit() { return GlHasSecondUnit() && GLEW_ATI_texture_env_combine3; }

namespace {
// Indexed by texture name; GL hands out small names.
std::vector<uint8_t> gOpaqueTextures;
}  // namespace

void GlNoteTextureOpaque(uint32_t texture, bool opaque) {
    // The upper limit keeps the table to about a million bytes however large a name is. Names
    // beyond it are not recorded and read back as not opaque.
    if (texture == 0 || texture > (1u << 20)) return;
    // New entries start at 0: noting texture 5 in an empty table makes six entries, and 0 to 4
    // count as not opaque until noted.
    if (gOpaqueTextures.size() <= texture) gOpaqueTextures.resize(size_t(texture) + 1, 0);
    gOpaqueTextures[texture] = opaque ? 1 : 0;
}

// The size test comes first, so a name never noted reads as not opaque. InvalidateGlState leaves
// this table alone, and a name that GL hands out again keeps its old answer until it is noted
// anew.
bool GlTextureIsOpaque(uint32_t texture) { return texture < gOpaqueTextures.size() && gOpaqueTextures[texture]; }
