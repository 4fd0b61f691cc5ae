#include <GL/glew.h>

#include <cmath>

#include "platform/platform.h"
#include "render/animated_model.h"
#include "render/render.h"

void DrawAnimatedModel(AnimatedModel& model, Vector3 position, float dt) {
    // The model draws from client memory.
    if (!gSceneBufferReleased) {
        if (gRenderer.vboSupported) GlBindArrayBuffer(0);
        gSceneBufferReleased = true;
    }
    model.root[12] = position.x;
    model.root[13] = position.y;
    model.root[14] = position.z;
    UpdateAnimatedModel(model, dt);
    RenderAnimatedModel(model);
}

// Leaves the alpha test and 2D texturing on with the model's texture bound, lighting and
// blending off, depth writes on, the blend function (SRC_ALPHA, ONE_MINUS_SRC_ALPHA), the
// vertex and texture-coordinate arrays on and pointed at the model's draw array, the normal
// and colour arrays off, the texture matrix the identity and the modelview matrix current.
void RenderAnimatedModel(AnimatedModel& model) {
    model.scrollTime += double(model.timeStep) * 0.03;
    if (model.drawArray.empty()) return;

    GlSetEnabled(GlCap::AlphaTest, true);
    GlSetClientArray(GlClientArray::Vertex, true);
    GlSetClientArray(GlClientArray::TexCoord, true);
    // The arrays of the batch before may be larger than this model's: leave none on that
    // this draw does not set.
    GlSetClientArray(GlClientArray::Normal, false);
    GlSetClientArray(GlClientArray::Color, false);
    glVertexPointer(3, GL_FLOAT, sizeof(AnimatedVertex), model.drawArray.data()->position);
    GlTexCoordPointer(sizeof(AnimatedVertex), model.drawArray.data(), offsetof(AnimatedVertex, uv));
    GlSetEnabled(GlCap::Texture2D, true);
    GlBindTexture(model.texture);

    // The texture repeats, so only the fraction of the offset matters; taking it in double
    // keeps the flames moving however long the saver runs.
    const double u = std::fmod(double(model.scrollU) * model.scrollTime, 1.0);
    const double v = std::fmod(model.scrollTime * double(model.scrollV), 1.0);
    glMatrixMode(GL_TEXTURE);
    glLoadIdentity();
    glTranslatef(float(u), float(-v), 0);
    glMatrixMode(GL_MODELVIEW);

    GlSetEnabled(GlCap::Lighting, false);
    GlSetEnabled(GlCap::Blend, true);
    GlDepthMask(false);
    GlBlendFunc(GL_SRC_ALPHA, GL_ONE);
    glDrawArrays(GL_TRIANGLES, 0, GLsizei(model.drawArray.size()));

    GlSetEnabled(GlCap::Blend, false);
    GlDepthMask(true);
    GlBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glMatrixMode(GL_TEXTURE);
    glLoadIdentity();
    glMatrixMode(GL_MODELVIEW);
}
