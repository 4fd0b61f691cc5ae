// Drawing model instances: the node tree below "Hull" with each node's diffuse, environment
// and self-illumination layers, GL state through the platform's state record. The modelview
// is put back by inverse operations rather than the matrix stack, whose depth is small.
#include <GL/glew.h>

#include <cmath>

#include "models/models.h"
#include "platform/platform.h"

namespace {

// The alpha test's reference for the nodes' diffuse layer. The pass's reference (0.001, Part
// 8.5) lets through every texel with any coverage, and mipmapped cut-out textures have
// coverage between their needles wherever they are minified: each card then stands as one
// solid silhouette. At a half the cards keep the shape of their needles at a distance as
// close up, as the generator's renders show them (they test at a half too).
constexpr float kNodeAlphaReference = 0.5f;

Matrix4 MatrixOf(Quaternion q) {
    Matrix4 m = kIdentityMatrix;
    ToMatrix(q, m);
    return m;
}

// The eye in the coordinates the modelview maps from, for a rigid modelview: −Rᵀt.
Vector3 EyeInModelSpace() {
    GLfloat m[16];
    glGetFloatv(GL_MODELVIEW_MATRIX, m);
    const float tx = m[12], ty = m[13], tz = m[14];
    return {-(m[0] * tx + m[1] * ty + m[2] * tz), -(m[4] * tx + m[5] * ty + m[6] * tz),
            -(m[8] * tx + m[9] * ty + m[10] * tz)};
}

// Back faces can go where no pixel depends on them: a closed skin that shows no texel through,
// with the eye outside its box by more than the near plane reaches, so that no front face is
// cut away to show what lies behind it.
bool BackFacesHidden(const ModelNode& node, Vector3 eye, float nearReach) {
    if (!node.closedSurface || !GlTextureIsOpaque(node.diffuseTexture)) return false;
    return EyeClearOfBox(eye, (node.boundsMin + node.boundsMax) * 0.5f, node.boundsMax - node.boundsMin, nearReach);
}

void DrawElements(const ModelNode& node, const uint32_t* indices) {
    if (node.indexCount) glDrawElements(GL_TRIANGLES, GLsizei(node.indexCount), GL_UNSIGNED_INT, indices);
}

void SetSphereMap(bool on) {
    if (on) {
        // Sphere mapping makes S and T only; GL refuses it for R, which a 2D texture ignores.
        glTexGeni(GL_S, GL_TEXTURE_GEN_MODE, GL_SPHERE_MAP);
        glTexGeni(GL_T, GL_TEXTURE_GEN_MODE, GL_SPHERE_MAP);
    }
    GlSetEnabled(GlCap::TexGenS, on);
    GlSetEnabled(GlCap::TexGenT, on);
}

// A second pass over exactly the pixels the first drew (depth EQUAL), its colour added.
void DrawAddedLayer(const ModelNode& node, const uint32_t* indices, uint32_t texture, bool sphereMap) {
    GlDepthMask(false);
    GlSetEnabled(GlCap::Blend, true);
    GlSetEnabled(GlCap::Lighting, false);
    GlBlendFunc(GL_SRC_COLOR, GL_ONE);
    GlSetEnabled(GlCap::Texture2D, true);
    GlBindTexture(texture);
    if (sphereMap) SetSphereMap(true);
    GlDepthFunc(GL_EQUAL);
    DrawElements(node, indices);
    GlSetEnabled(GlCap::Lighting, true);
    GlDepthFunc(GL_LESS);
    GlBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    GlDepthMask(true);
    GlSetEnabled(GlCap::Blend, false);
    if (sphereMap) SetSphereMap(false);
}

void SetTextureScroll(float u, float v) {
    glMatrixMode(GL_TEXTURE);
    glLoadIdentity();
    if (u != 0 || v != 0) glTranslatef(u, v, 0);
    glMatrixMode(GL_MODELVIEW);
}

// Where the combiner can add it, the reflection goes on the second unit in the diffuse draw:
// the same sum in one pass instead of the node's triangles twice. The second pass tests the
// reflection's own alpha on a cut-out node, so there only an opaque reflection folds.
bool FoldsReflection(const ModelNode& node, bool cutOut) {
    return node.hasEnvironment && GlCanAddReflectionOnSecondUnit() &&
           (!cutOut || GlTextureIsOpaque(node.environmentTexture));
}

// Leaves blending off, 2D texturing and culling on, the alpha test on unless the diffuse
// texture is opaque, the last layer's texture bound, the second unit off and modulating;
// after an added layer lighting on, depth writes on and the depth function LESS; the
// texture matrix at the identity.
void DrawNodeMesh(const ModelNode& node, float nearReach) {
    GlSetEnabled(GlCap::Blend, false);
    GlSetEnabled(GlCap::Texture2D, true);
    GlBindTexture(node.diffuseTexture);
    const bool scrolls = node.scrollU != 0 || node.scrollV != 0;
    if (scrolls) SetTextureScroll(node.scrollOffsetU, -node.scrollOffsetV);
    const Vector3 eye = node.depthOrders || node.closedSurface ? EyeInModelSpace() : Vector3{};
    GlSetEnabled(GlCap::CullFace, BackFacesHidden(node, eye, nearReach));
    // Lit with the default material's alpha of 1: an opaque texture gives nothing to test.
    const bool cutOut = !GlTextureIsOpaque(node.diffuseTexture);
    GlSetEnabled(GlCap::AlphaTest, cutOut);
    if (cutOut) GlAlphaFunc(GL_GREATER, kNodeAlphaReference);
    const uint32_t* indices = node.depthOrders ? DepthOrderedIndices(node, eye) : node.indices;
    const bool foldsReflection = FoldsReflection(node, cutOut);
    if (foldsReflection) {
        GlSetSecondTexture(node.environmentTexture);
        GlSecondUnitAddsReflection(true);
    }
    DrawElements(node, indices);
    if (foldsReflection) {
        GlSecondUnitAddsReflection(false);
        GlSetSecondTexture(0);
    } else if (node.hasEnvironment) {
        DrawAddedLayer(node, indices, node.environmentTexture, true);
    }
    if (node.hasIllumination) DrawAddedLayer(node, indices, node.illuminationTexture, false);
    GlSetEnabled(GlCap::CullFace, true);
    if (scrolls) SetTextureScroll(0, 0);
}

void DrawModelNode(const ModelInstance& instance, const ModelNode& node, Vector3 parentPivot, float nearReach) {
    const Vector3 offset = node.pivot - parentPivot;
    glTranslatef(offset.x, offset.y, offset.z);
    glMultMatrixf(node.localMatrix.m);
    DrawNodeMesh(node, nearReach);
    for (int32_t child : node.children) DrawModelNode(instance, instance.nodes[size_t(child)], node.pivot, nearReach);
    glMultMatrixf(node.inverseLocalMatrix.m);
    glTranslatef(-offset.x, -offset.y, -offset.z);
}

}  // namespace

void DrawModelInstance(const ModelInstance& instance) {
    const ModelNode* hull = FindNode(instance, "Hull");
    if (!hull) return;
    // The pass's alpha test is put back for whatever it draws after the model.
    GLint func = GL_GREATER;
    GLfloat reference = 0;
    if (gGlState.alphaFunc != kGlUnknown) {
        func = GLint(gGlState.alphaFunc);
        reference = gGlState.alphaReference;
    } else {
        glGetIntegerv(GL_ALPHA_TEST_FUNC, &func);
        glGetFloatv(GL_ALPHA_TEST_REF, &reference);
    }
    const Vector3 p = instance.position;
    glTranslatef(p.x, p.y, p.z);
    glMultMatrixf(MatrixOf(instance.rotation).m);
    DrawModelNode(instance, *hull, hull->pivot, NearPlaneReach());
    glMultMatrixf(MatrixOf(Conjugate(instance.rotation)).m);
    glTranslatef(-p.x, -p.y, -p.z);
    GlAlphaFunc(uint32_t(func), reference);
}
