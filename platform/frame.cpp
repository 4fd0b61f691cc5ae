#include <GL/glew.h>

#include "platform/platform.h"

// Nonzero asks the next RenderFrame for a snapshot; it is cleared there, so one request takes one
// picture.
uint8_t gTransitionPending = 0;
float gTransitionAlpha = 0;
FramePasses gFramePasses;

namespace {

// The room, small, into the snapshot texture: the cross-fade's picture of the path that ends.
// It comes before the frame's own steps, so its entry draws the world as it stands (nothing
// moves, nothing spawns) from the visible lists of the frame before. It is drawn in the
// window's corner, which may be larger than a scaled scene; a scene drawn into its texture
// left the window uncleared, and the stretch covers the corner again.
void CaptureSnapshot(Renderer& renderer) {
    const int32_t s = renderer.snapshotSize;
    if (renderer.sceneInTexture) {
        GlBindFramebuffer(0);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    }
    glViewport(0, 0, s, s);
    if (gFramePasses.drawSnapshotWorld) gFramePasses.drawSnapshotWorld();
    GlAlphaFunc(GL_ALWAYS, 0);
    if (renderer.clock.fps > 20 && gFramePasses.drawParticles) gFramePasses.drawParticles();
    gTransitionAlpha = 1.2f;
    GlSetEnabled(GlCap::Texture2D, true);
    GlBindTexture(renderer.snapshotTexture);
    glCopyTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, 0, 0, s, s);
    if (renderer.sceneInTexture) GlBindFramebuffer(renderer.sceneFramebuffer);
    glViewport(0, 0, renderer.sceneWidth, renderer.sceneHeight);
    glClear(GL_DEPTH_BUFFER_BIT);
}

void Run(void (*step)()) {
    if (step) step();
}
void Run(void (*step)(float), float dt) {
    if (step) step(dt);
}

}  // namespace

void WarmUpSnapshotCopy(Renderer& renderer) {
    const int32_t s = renderer.snapshotSize;
    if (s <= 0 || !renderer.snapshotTexture) return;
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    GlSetEnabled(GlCap::Texture2D, true);
    GlBindTexture(renderer.snapshotTexture);
    glCopyTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, 0, 0, s, s);
    // And the stretch of a scaled scene, whose clear, copy and draw are as new to the
    // rasterizer; the automatic scale may need it later.
    const float scale = renderer.renderScale;
    if (renderer.autoScale.on) renderer.renderScale = kAutoRenderScales[1];
    SetSceneViewport(renderer);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    Begin2D();
    StretchSceneOverWindow(renderer);
    End2D();
    renderer.renderScale = scale;
    glViewport(0, 0, renderer.width, renderer.height);
}

// The whole frame, top to bottom. It is composed here because platform/ owns what wraps the
// world (the clear, the frame clock, the snapshot, the 2D layer, the swap) and sits below the
// folders that draw the world; their steps come through gFramePasses in this order.
void RenderFrame(Renderer& renderer) {
    // Clear and timing.
    if (renderer.resampleCursor) {
        renderer.cursorCurrent = renderer.cursorPrevious = os::PointerPosition();
        renderer.resampleCursor = false;
    }
    RunFrameTiming(renderer);
    SetSceneViewport(renderer);
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);

    // The snapshot, when a camera path is about to start over.
    if (gTransitionPending) {
        gTransitionPending = 0;
        CaptureSnapshot(renderer);
    }

    // The world.
    const float dt = renderer.clock.dt;
    Run(gFramePasses.advanceScene, dt);
    Run(gFramePasses.computeVisibility);
    Run(gFramePasses.drawOpaquePass);
    Run(gFramePasses.issueQueries);
    Run(gFramePasses.updateParticles, dt);
    GlAlphaFunc(GL_ALWAYS, 1.0f);
    Run(gFramePasses.drawParticles);
    Run(gFramePasses.drawGlassPass);

    // The 2D layer: the snapshot's cross-fade, the scene stretched when it was drawn smaller,
    // the queued quads (the start-up fade among them), then the overlay.
    QueueOverlayQuad(renderer, 0, 0, 1, 1, 1, 1, 1, gTransitionAlpha, renderer.snapshotTexture,
                     GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    Begin2D();
    StretchSceneOverWindow(renderer);
    DrawQuadQueue(renderer);
    Run(gFramePasses.drawOverlay);
    End2D();

    glLoadIdentity();
    SwapFrame(renderer);
}

void QueueOverlayQuad(Renderer& renderer, float x, float y, float halfWidth, float halfHeight,
                      float red, float green, float blue, float alpha, uint32_t texture,
                      uint32_t blendSource, uint32_t blendDest) {
    renderer.quadQueue.push_back(
        OverlayQuad{x, y, halfWidth, halfHeight, red, green, blue, alpha, blendSource, blendDest, texture});
}

// A quad weighted by its own alpha adds nothing at alpha 0: the faded-out snapshot and the
// finished fade are queued every frame, and each would cost a full-screen blend.
bool QuadChangesPixels(const OverlayQuad& q) {
    // At alpha 0 both pairs give 0 * source + 1 * old pixel. Other pairs are always drawn: GL_ONE
    // with GL_ONE adds its colour whatever the alpha.
    const bool weightedByAlpha = q.blendSource == GL_SRC_ALPHA &&
                                 (q.blendDest == GL_ONE_MINUS_SRC_ALPHA || q.blendDest == GL_ONE);
    return !(weightedByAlpha && q.alpha <= 0.0f);
}

// Leaves blending and texturing on, the last quad's blend function and texture.
void DrawQuadQueue(Renderer& renderer) {
    GlSetEnabled(GlCap::Blend, true);
    for (const OverlayQuad& q : renderer.quadQueue) {
        if (!QuadChangesPixels(q)) continue;
        glColor4f(q.red, q.green, q.blue, q.alpha);
        GlBlendFunc(q.blendSource, q.blendDest);
        GlSetEnabled(GlCap::Texture2D, true);
        GlBindTexture(q.texture);
        glBegin(GL_QUADS);
        glTexCoord2f(0, 0); glVertex2f(q.x - q.halfWidth, q.y - q.halfHeight);
        glTexCoord2f(0, 1); glVertex2f(q.x - q.halfWidth, q.y + q.halfHeight);
        glTexCoord2f(1, 1); glVertex2f(q.x + q.halfWidth, q.y + q.halfHeight);
        glTexCoord2f(1, 0); glVertex2f(q.x + q.halfWidth, q.y - q.halfHeight);
        glEnd();
    }
    // Skipped quads go as well; a quad wanted in the next frame must be queued again.
    renderer.quadQueue.clear();
}

// Leaves lighting, culling and depth testing off; texturing, blending and the alpha test on.
void Begin2D() {
    glMatrixMode(GL_PROJECTION);
    // OpenGL guarantees only two entries on the projection stack, so do not nest Begin2D.
    glPushMatrix();
    glLoadIdentity();
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    glLoadIdentity();
    GlSetEnabled(GlCap::Lighting, false);
    GlSetEnabled(GlCap::Texture2D, true);
    GlSetEnabled(GlCap::CullFace, false);
    GlSetEnabled(GlCap::Blend, true);
    GlSetEnabled(GlCap::AlphaTest, true);
    GlSetEnabled(GlCap::DepthTest, false);
    GlBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
}

// Leaves blending and the alpha test off, depth testing and culling on, the modelview matrix
// current.
void End2D() {
    GlSetEnabled(GlCap::Blend, false);
    GlSetEnabled(GlCap::AlphaTest, false);
    GlSetEnabled(GlCap::DepthTest, true);
    GlSetEnabled(GlCap::CullFace, true);
    // The projection is popped first so that the modelview matrix is the one left selected.
    glMatrixMode(GL_PROJECTION);
    glPopMatrix();
    glMatrixMode(GL_MODELVIEW);
    glPopMatrix();
}

void SwapFrame(Renderer& renderer) {
    if (renderer.hostWindow) {
        SwapHostWindow(renderer);
    } else if (renderer.window) {
        SwapSaverWindow(renderer);
    }
}
