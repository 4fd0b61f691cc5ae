// Drawing the particles: one bind and one draw call per texture group, additive, after the
// opaque geometry, without depth writes and without sorting.
#include <GL/glew.h>

#include "effects/effects.h"
#include "platform/platform.h"

void DrawParticles(ParticleManager& manager) {
    glDisable(GL_FOG);
    // The camera of this frame shapes the quads of the next tick.
    float modelview[16];
    glGetFloatv(GL_MODELVIEW_MATRIX, modelview);
    SetParticleCamera(manager, modelview);

    // The vertices live in client memory: no buffer object may be bound for the pointers.
    if (gRenderer.vboSupported) glBindBufferARB(GL_ARRAY_BUFFER_ARB, 0);
    const ParticleVertex* v = manager.vertices.get();
    glEnableClientState(GL_VERTEX_ARRAY);
    glEnableClientState(GL_COLOR_ARRAY);
    glEnableClientState(GL_TEXTURE_COORD_ARRAY);
    glVertexPointer(3, GL_FLOAT, sizeof(ParticleVertex), v->position);
    glColorPointer(4, GL_FLOAT, sizeof(ParticleVertex), v->colour);
    glTexCoordPointer(2, GL_FLOAT, sizeof(ParticleVertex), v->texCoord);
    glEnable(GL_BLEND);
    glDisable(GL_LIGHTING);
    glDepthMask(GL_FALSE);
    glEnable(GL_ALPHA_TEST);
    glDisable(GL_TEXTURE_2D);
    for (const EmitterGroup& group : manager.groups) {
        if (group.vertexCount == 0 || group.emitters.empty()) continue;
        const ParticleEmitter& first = *group.emitters.front();
        glEnable(GL_TEXTURE_2D);
        glBindTexture(GL_TEXTURE_2D, group.texture);
        glBlendFunc(first.blendSource, first.blendDest);
        glDrawArrays(GL_QUADS, group.firstVertex, group.vertexCount);
    }
    glDepthMask(GL_TRUE);
    glDisableClientState(GL_VERTEX_ARRAY);
    glDisableClientState(GL_COLOR_ARRAY);
    glDisableClientState(GL_TEXTURE_COORD_ARRAY);
    glDisable(GL_BLEND);
}
