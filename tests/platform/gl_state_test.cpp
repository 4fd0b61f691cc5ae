#include <GL/glew.h>
#include <gtest/gtest.h>

#include "platform/platform.h"

namespace {

GLint GetInt(GLenum name) {
    GLint v = 0;
    glGetIntegerv(name, &v);
    return v;
}

// The record issues a call only on a change; a change made behind its back stays until the
// record is invalidated.
TEST(GlState, SettersSkipRepeatsUntilInvalidated) {
    InvalidateGlState();
    GlSetEnabled(GlCap::Blend, true);
    GlBlendFunc(GL_SRC_ALPHA, GL_ONE);
    GlDepthFunc(GL_EQUAL);
    GlDepthMask(false);
    GlTexEnvMode(GL_ADD);
    const uint64_t issued = gGlState.issuedCalls;
    GlSetEnabled(GlCap::Blend, true);
    GlBlendFunc(GL_SRC_ALPHA, GL_ONE);
    GlDepthFunc(GL_EQUAL);
    GlDepthMask(false);
    GlTexEnvMode(GL_ADD);
    EXPECT_EQ(gGlState.issuedCalls, issued);

    glDisable(GL_BLEND);
    glDepthFunc(GL_LESS);
    GlSetEnabled(GlCap::Blend, true);
    GlDepthFunc(GL_EQUAL);
    EXPECT_FALSE(glIsEnabled(GL_BLEND)) << "a repeat is skipped";
    InvalidateGlState();
    GlSetEnabled(GlCap::Blend, true);
    GlDepthFunc(GL_EQUAL);
    EXPECT_TRUE(glIsEnabled(GL_BLEND));
    EXPECT_EQ(GetInt(GL_DEPTH_FUNC), GL_EQUAL);
    GlDepthFunc(GL_LESS);
    GlDepthMask(true);
    GlTexEnvMode(GL_MODULATE);
}

// The 2D layer sets its state through the record, so what the record says is what GL has.
TEST(GlState, TwoDLayerKeepsTheRecordTrue) {
    InvalidateGlState();
    GlSetEnabled(GlCap::Lighting, true);
    GlSetEnabled(GlCap::DepthTest, true);
    Begin2D();
    EXPECT_EQ(gGlState.enabled[int(GlCap::Lighting)], 0);
    EXPECT_FALSE(glIsEnabled(GL_LIGHTING));
    EXPECT_EQ(gGlState.enabled[int(GlCap::DepthTest)], 0);
    EXPECT_FALSE(glIsEnabled(GL_DEPTH_TEST));
    EXPECT_TRUE(glIsEnabled(GL_ALPHA_TEST));
    EXPECT_EQ(GetInt(GL_BLEND_DST), GL_ONE_MINUS_SRC_ALPHA);
    End2D();
    EXPECT_EQ(gGlState.enabled[int(GlCap::DepthTest)], 1);
    EXPECT_TRUE(glIsEnabled(GL_DEPTH_TEST));
    EXPECT_TRUE(glIsEnabled(GL_CULL_FACE));
    EXPECT_FALSE(glIsEnabled(GL_BLEND));
}

}  // namespace
