// A solid axis-aligned box in immediate mode: what the occlusion queries of model instances
// draw. Sets no GL state; faces wind outwards (counter-clockwise seen from outside).
#include <GL/gl.h>

#include "scene/maths.h"
#include "render/render.h"

void DrawSolidBox(Vector3 centre, Vector3 size) {
    const Vector3 lo = centre - size * 0.5f, hi = centre + size * 0.5f;
    // Corner i has x from bit 0, y from bit 1, z from bit 2 (0 = lo, 1 = hi).
    auto corner = [&](int i) {
        glVertex3f(i & 1 ? hi.x : lo.x, i & 2 ? hi.y : lo.y, i & 4 ? hi.z : lo.z);
    };
    static constexpr int kFaces[6][4] = {
        {0, 4, 6, 2}, {1, 3, 7, 5},  // -x, +x
        {0, 1, 5, 4}, {2, 6, 7, 3},  // -y, +y
        {0, 2, 3, 1}, {4, 5, 7, 6},  // -z, +z
    };
    static constexpr float kNormals[6][3] = {{-1, 0, 0}, {1, 0, 0}, {0, -1, 0}, {0, 1, 0}, {0, 0, -1}, {0, 0, 1}};
    glBegin(GL_QUADS);
    for (int f = 0; f < 6; ++f) {
        glNormal3fv(kNormals[f]);
        for (int k : kFaces[f]) corner(k);
    }
    glEnd();
}
