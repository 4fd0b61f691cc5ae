// Drawing the particles: one bind and one draw call per texture group, additive, after the
// opaque geometry, without depth writes and without sorting.
#include <GL/glew.h>

#include <cstddef>

#include "effects/effects.h"
#include "platform/platform.h"

void DrawParticles(ParticleManager& manager) {
    GlSetEnabled(GlCap::Fog, false);
    // The camera of this frame shapes the quads of the next tick.
    float modelview[16];
    glGetFloatv(GL_MODELVIEW_MATRIX, modelview);
    SetParticleCamera(manager, modelview);

    // The vertices live in client memory: no buffer object may be bound for the pointers.
    if (gRenderer.vboSupported) GlBindArrayBuffer(0);
    const ParticleVertex* v = manager.vertices.get();
    GlSetClientArray(GlClientArray::Vertex, true);
    GlSetClientArray(GlClientArray::Color, true);
    GlSetClientArray(GlClientArray::TexCoord, true);
    glVertexPointer(3, GL_FLOAT, sizeof(ParticleVertex), v->position);
    glColorPointer(4, GL_FLOAT, sizeof(ParticleVertex), v->colour);
    GlTexCoordPointer(sizeof(ParticleVertex), v, offsetof(ParticleVertex, texCoord));
    GlSetEnabled(GlCap::Blend, true);
    GlSetEnabled(GlCap::Lighting, false);
    GlDepthMask(false);
    GlSetEnabled(GlCap::AlphaTest, true);
    GlSetEnabled(GlCap::Texture2D, false);
    for (const EmitterGroup& group : manager.groups) {
        if (group.vertexCount == 0 || group.emitters.empty()) continue;
        const ParticleEmitter& first = *group.emitters.front();
        GlSetEnabled(GlCap::Texture2D, true);
        GlBindTexture(group.texture);
        GlBlendFunc(first.blendSource, first.blendDest);
        glDrawArrays(GL_QUADS, group.firstVertex, group.vertexCount);
    }
    GlDepthMask(true);
    GlSetClientArray(GlClientArray::Vertex, false);
    GlSetClientArray(GlClientArray::Color, false);
    GlSetClientArray(GlClientArray::TexCoord, false);
    GlSetEnabled(GlCap::Blend, false);
}
