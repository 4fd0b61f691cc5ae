// Drawing model instances: the node tree below "Hull" with each node's diffuse, environment
// and self-illumination layers. The modelview is put back by inverse operations, not by the
// matrix stack, whose depth a deep model could exhaust.
#include <GL/gl.h>

#include "models/models.h"

namespace {

Matrix4 MatrixOf(Quaternion q) {
    Matrix4 m = kIdentityMatrix;
    ToMatrix(q, m);
    return m;
}

void DrawElements(const ModelNode& node) {
    glDrawElements(GL_TRIANGLES, GLsizei(node.indexCount), GL_UNSIGNED_INT, node.indices);
}

// A second pass over the node's own pixels, added on top of what the first pass drew.
void DrawAddedLayer(const ModelNode& node, uint32_t texture, bool sphereMap) {
    glDepthMask(GL_FALSE);
    glEnable(GL_BLEND);
    glDisable(GL_LIGHTING);
    glBlendFunc(GL_SRC_COLOR, GL_ONE);
    glEnable(GL_TEXTURE_2D);
    glBindTexture(GL_TEXTURE_2D, texture);
    if (sphereMap) {
        // Sphere mapping makes S and T only; GL refuses it for R.
        glTexGeni(GL_S, GL_TEXTURE_GEN_MODE, GL_SPHERE_MAP);
        glTexGeni(GL_T, GL_TEXTURE_GEN_MODE, GL_SPHERE_MAP);
        glEnable(GL_TEXTURE_GEN_S);
        glEnable(GL_TEXTURE_GEN_T);
    }
    glDepthFunc(GL_EQUAL);
    DrawElements(node);
    glEnable(GL_LIGHTING);
    glDepthFunc(GL_LESS);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glDepthMask(GL_TRUE);
    glDisable(GL_BLEND);
    if (sphereMap) {
        glDisable(GL_TEXTURE_GEN_S);
        glDisable(GL_TEXTURE_GEN_T);
    }
}

// Leaves blending off, 2D texturing on with the last layer's texture bound, culling and the
// alpha test on, depth writes on with GL_LESS after an added layer, lighting on after one,
// and the texture matrix at the identity when the node scrolls.
void DrawNodeMesh(const ModelNode& node) {
    glDisable(GL_BLEND);
    glEnable(GL_TEXTURE_2D);
    glBindTexture(GL_TEXTURE_2D, node.diffuseTexture);
    const bool scrolls = node.scrollU != 0 || node.scrollV != 0;
    if (scrolls) {
        glMatrixMode(GL_TEXTURE);
        glLoadIdentity();
        glTranslatef(node.scrollOffsetU, -node.scrollOffsetV, 0);
        glMatrixMode(GL_MODELVIEW);
    }
    glDisable(GL_CULL_FACE);
    glEnable(GL_ALPHA_TEST);
    DrawElements(node);
    if (node.hasEnvironment) DrawAddedLayer(node, node.environmentTexture, true);
    if (node.hasIllumination) DrawAddedLayer(node, node.illuminationTexture, false);
    glEnable(GL_CULL_FACE);
    if (scrolls) {
        glMatrixMode(GL_TEXTURE);
        glLoadIdentity();
        glMatrixMode(GL_MODELVIEW);
    }
}

void DrawModelNode(const ModelInstance& instance, const ModelNode& node, Vector3 parentPivot) {
    const Vector3 offset = node.pivot - parentPivot;
    glTranslatef(offset.x, offset.y, offset.z);
    glMultMatrixf(node.localMatrix.m);
    DrawNodeMesh(node);
    for (int32_t child : node.children) DrawModelNode(instance, instance.nodes[child], node.pivot);
    glMultMatrixf(node.inverseLocalMatrix.m);
    glTranslatef(-offset.x, -offset.y, -offset.z);
}

const ModelNode* FindHull(const ModelInstance& instance) {
    for (const ModelNode& node : instance.nodes)
        if (node.name == "Hull") return &node;
    return nullptr;
}

}  // namespace

void DrawModelInstance(const ModelInstance& instance) {
    const ModelNode* hull = FindHull(instance);
    if (!hull) return;
    const Vector3 p = instance.position;
    glTranslatef(p.x, p.y, p.z);
    glMultMatrixf(MatrixOf(instance.rotation).m);
    DrawModelNode(instance, *hull, hull->pivot);
    glMultMatrixf(MatrixOf(Conjugate(instance.rotation)).m);
    glTranslatef(-p.x, -p.y, -p.z);
}
