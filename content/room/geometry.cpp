// Rotations, placements and the mesh primitives the room and its models are built from.
#include <algorithm>

#include "content/room/room.h"

namespace content::room {

// ------------------------------------------------------------------------ rotations
Quat QMul(Quat a, Quat b) {
    // The product applies b first and then a when used by Rotate, so swapping the arguments
    // changes the result. Two unit quaternions give a unit quaternion.
    return {a.w * b.x + a.x * b.w + a.y * b.z - a.z * b.y, a.w * b.y - a.x * b.z + a.y * b.w + a.z * b.x,
            a.w * b.z + a.x * b.y - a.y * b.x + a.z * b.w, a.w * b.w - a.x * b.x - a.y * b.y - a.z * b.z};
}

V3 Rotate(Quat q, V3 v) {
    // The vector travels as a quaternion with w = 0. q must have unit length, otherwise the result
    // is scaled by its squared length.
    Quat r = QMul(QMul(q, Quat{v.x, v.y, v.z, 0}), Conj(q));
    return {r.x, r.y, r.z};
}

Quat AxisAngle(V3 axis, float radians) {
    // Half the angle goes in because Rotate multiplies by q on both sides. A quarter turn about z
    // gives (0, 0, 0.707, 0.707).
    V3 a = Normalize(axis) * std::sin(radians * 0.5f);
    return {a.x, a.y, a.z, std::cos(radians * 0.5f)};
}

// The axes must be orthonormal and right-handed; a mirrored set has no matching rotation.
Quat FromAxes(V3 ax, V3 ay, V3 az) {
    // Rotation matrix with the axes as columns, then the usual trace-based conversion.
    float m00 = ax.x, m10 = ax.y, m20 = ax.z, m01 = ay.x, m11 = ay.y, m21 = ay.z, m02 = az.x, m12 = az.y,
          m22 = az.z;
    Quat q;
    float tr = m00 + m11 + m22;
    // The branches pick a component that is well away from zero to divide by. For the identity the
    // trace is 3, s is 4 and w comes out as 1.
    if (tr > 0) {
        float s = std::sqrt(tr + 1.0f) * 2;
        q = {(m21 - m12) / s, (m02 - m20) / s, (m10 - m01) / s, 0.25f * s};
    } else if (m00 > m11 && m00 > m22) {
        // Needed for turns near 180 degrees, where w vanishes: a half turn about x has trace -1,
        // and here s is 4 and x is 1.
        float s = std::sqrt(1.0f + m00 - m11 - m22) * 2;
        q = {0.25f * s, (m01 + m10) / s, (m02 + m20) / s, (m21 - m12) / s};
    } else if (m11 > m22) {
        float s = std::sqrt(1.0f + m11 - m00 - m22) * 2;
        q = {(m01 + m10) / s, 0.25f * s, (m12 + m21) / s, (m02 - m20) / s};
    } else {
        float s = std::sqrt(1.0f + m22 - m00 - m11) * 2;
        q = {(m02 + m20) / s, (m12 + m21) / s, 0.25f * s, (m10 - m01) / s};
    }
    float l = std::sqrt(q.x * q.x + q.y * q.y + q.z * q.z + q.w * q.w);
    return {q.x / l, q.y / l, q.z / l, q.w / l};
}

Frame At(V3 o) {
    Frame f;
    f.o = o;
    return f;
}

Frame AtRotZ(V3 o, float a) {
    Frame f;
    f.o = o;
    // A positive angle turns x towards y; at a quarter turn ax is (0, 1, 0).
    f.ax = {std::cos(a), std::sin(a), 0};
    f.ay = {-std::sin(a), std::cos(a), 0};
    return f;
}

Frame RotX(float a) {
    Frame f;
    f.ay = {0, std::cos(a), std::sin(a)};
    f.az = {0, -std::sin(a), std::cos(a)};
    return f;
}

Frame RotY(float a) {
    Frame f;
    // A positive angle turns z towards x, and so x towards -z.
    f.ax = {std::cos(a), 0, -std::sin(a)};
    f.az = {std::sin(a), 0, std::cos(a)};
    return f;
}

// The inner frame applies first: a point placed by the result lands where outer would put inner's
// placement of it. The origin goes through Point, but the axes through Dir, as they must not pick
// up the outer origin.
Frame Compose(const Frame& outer, const Frame& inner) {
    Frame f;
    f.o = outer.Point(inner.o);
    f.ax = outer.Dir(inner.ax);
    f.ay = outer.Dir(inner.ay);
    f.az = outer.Dir(inner.az);
    return f;
}

// ----------------------------------------------------------------------------- mesh
void Mesh::Append(const Mesh& other) {
    // Taken before the other charts are added, since the appended triangles must point past the
    // existing ones: with 3 charts here, the other mesh's chart 0 becomes 3. Material numbers are
    // copied as they are, so both meshes must number materials alike.
    int chartBase = int(charts.size());
    corners.insert(corners.end(), other.corners.begin(), other.corners.end());
    material.insert(material.end(), other.material.begin(), other.material.end());
    for (int c : other.chart) chart.push_back(c + chartBase);
    charts.insert(charts.end(), other.charts.begin(), other.charts.end());
}

void Bounds::Add(V3 p) {
    lo = {std::min(lo.x, p.x), std::min(lo.y, p.y), std::min(lo.z, p.z)};
    hi = {std::max(hi.x, p.x), std::max(hi.y, p.y), std::max(hi.z, p.z)};
}

Bounds MeshBounds(const Mesh& m) {
    Bounds b;
    for (const Corner& c : m.corners) b.Add(c.p);
    return b;
}

namespace {

// Texture coordinates of chart point (s, t) on a chart of w × h units.
void ApplyUv(Corner& c, const UvSpec& uv, float w, float h) {
    // Tiling keeps the texture's scale whatever the size of the surface: a width of 3 with a tile
    // of 1.5 spans two repeats. Without a tile, the given rectangle is stretched over the chart.
    if (uv.tile > 0) {
        c.u = uv.u0 + c.s * w / uv.tile;
        c.v = uv.v0 + c.t * h / uv.tile;
    } else {
        c.u = uv.u0 + c.s * (uv.u1 - uv.u0);
        c.v = uv.v0 + c.t * (uv.v1 - uv.v0);
    }
}

// Keeps the arrays in step: three corners, one material and one chart entry per triangle. The
// order of the corners is the winding, which callers must match to the normal.
void PushTri(Mesh& m, const Corner& a, const Corner& b, const Corner& c, int mat, int chart) {
    m.corners.push_back(a);
    m.corners.push_back(b);
    m.corners.push_back(c);
    m.material.push_back(mat);
    m.chart.push_back(chart);
}

}  // namespace

// The face looks along du × dv, so exchanging the two edges turns it round. All nu × nv cells
// share one chart, with s and t running from 0 to 1 over the whole quad.
void AddQuad(Mesh& m, const Frame& f, V3 p0, V3 du, V3 dv, int mat, UvSpec uv, int nu, int nv) {
    float w = Length(du), h = Length(dv);
    int chart = int(m.charts.size());
    m.charts.push_back({w, h});
    V3 n = Normalize(f.Dir(Cross(du, dv)));
    auto corner = [&](int i, int j) {
        Corner c;
        c.s = float(i) / nu;
        c.t = float(j) / nv;
        c.p = f.Point(p0 + du * c.s + dv * c.t);
        c.n = n;
        ApplyUv(c, uv, w, h);
        return c;
    };
    for (int j = 0; j < nv; ++j) {
        for (int i = 0; i < nu; ++i) {
            Corner a = corner(i, j), b = corner(i + 1, j), c = corner(i + 1, j + 1), d = corner(i, j + 1);
            PushTri(m, a, b, c, mat, chart);
            PushTri(m, a, c, d, mat, chart);
        }
    }
}

void AddCard(Mesh& m, const Frame& f, V3 p0, V3 du, V3 dv, int mat, UvSpec uv) {
    AddQuad(m, f, p0, du, dv, mat, uv);
    // The back face shares the chart so it costs no lightmap space.
    int chart = m.chart.back();
    // Relies on AddQuad having just added an undivided quad, that is, two triangles or six
    // corners.
    size_t first = m.corners.size() - 6;
    for (int t = 0; t < 2; ++t) {
        // Copies, not references, because PushTri grows the same vector and may move its contents.
        Corner a = m.corners[first + t * 3], b = m.corners[first + t * 3 + 1], c = m.corners[first + t * 3 + 2];
        a.n = -a.n, b.n = -b.n, c.n = -c.n;
        // Exchanging b and c reverses the winding to agree with the flipped normals.
        PushTri(m, a, c, b, mat, chart);
    }
}

void AddCutQuad(Mesh& m, const Frame& f, V3 p0, V3 du, V3 dv, int mat, const Outline& outline) {
    const float w = Length(du), h = Length(dv);
    const int chart = int(m.charts.size());
    // The chart measures the whole quad, not the cut shape, so s and t place the texture just as
    // on an uncut card.
    m.charts.push_back({w, h});
    const V3 n = Normalize(f.Dir(Cross(du, dv)));
    auto corner = [&](std::array<float, 2> st) {
        Corner c;
        c.s = st[0];
        c.t = st[1];
        c.p = f.Point(p0 + du * c.s + dv * c.t);
        c.n = n;
        ApplyUv(c, Rect(0, 0, 1, 1), w, h);
        return c;
    };
    // A fan from the first corner, which is correct for a convex outline; five corners give three
    // triangles. Counter-clockwise outlines match the normal. With fewer than three corners no
    // triangle is added, though the chart is.
    for (size_t i = 1; i + 1 < outline.size(); ++i) {
        PushTri(m, corner(outline[0]), corner(outline[i]), corner(outline[i + 1]), mat, chart);
    }
}

// The skip bits leave out faces: 1 and 2 for low and high x, 4 and 8 for y, 16 and 32 for z, so 48
// leaves an open tube of four sides. lo must be below hi on each axis for the faces to look
// outwards.
void AddBox(Mesh& m, const Frame& f, V3 lo, V3 hi, int mat, UvSpec uv, int skip) {
    V3 d = hi - lo;
    if (!(skip & 1)) AddQuad(m, f, {lo.x, hi.y, lo.z}, {0, -d.y, 0}, {0, 0, d.z}, mat, uv);
    if (!(skip & 2)) AddQuad(m, f, {hi.x, lo.y, lo.z}, {0, d.y, 0}, {0, 0, d.z}, mat, uv);
    if (!(skip & 4)) AddQuad(m, f, {lo.x, lo.y, lo.z}, {d.x, 0, 0}, {0, 0, d.z}, mat, uv);
    if (!(skip & 8)) AddQuad(m, f, {hi.x, hi.y, lo.z}, {-d.x, 0, 0}, {0, 0, d.z}, mat, uv);
    if (!(skip & 16)) AddQuad(m, f, {lo.x, hi.y, lo.z}, {d.x, 0, 0}, {0, -d.y, 0}, mat, uv);
    if (!(skip & 32)) AddQuad(m, f, {lo.x, lo.y, hi.z}, {d.x, 0, 0}, {0, d.y, 0}, mat, uv);
}

// The profile holds (radius, z) pairs turned about the z axis. List them with z rising, or the
// walls face inwards and the caps look the wrong way.
void AddLathe(Mesh& m, const Frame& f, const std::vector<std::array<float, 2>>& profile, int segments, int mat,
              UvSpec uv, bool capBottom, bool capTop, bool smooth) {
    if (profile.size() < 2) return;
    std::vector<float> arc(profile.size(), 0.0f);
    float maxR = 0;
    for (size_t i = 1; i < profile.size(); ++i) {
        float dr = profile[i][0] - profile[i - 1][0], dz = profile[i][1] - profile[i - 1][1];
        // Distance along the profile sets t, so unevenly spaced points don't stretch the texture.
        arc[i] = arc[i - 1] + std::sqrt(dr * dr + dz * dz);
    }
    for (auto& p : profile) maxR = std::max(maxR, p[0]);
    float len = std::max(arc.back(), 1e-4f);
    int chart = int(m.charts.size());
    // The width is the circumference at the widest ring; narrower rings are spread over the same
    // width.
    m.charts.push_back({2 * 3.14159265f * std::max(maxR, 0.01f), len});
    // Profile normals: perpendicular to the profile in the (r, z) plane.
    auto profNormal = [&](size_t i, size_t seg) {
        size_t a = seg, b = seg + 1;
        // Smooth shading takes the slope between the neighbouring points, one-sided at the ends.
        // Flat shading uses the segment's own slope, so a ring shared by two segments gets two
        // normals and shows a crease.
        if (smooth) {
            a = i == 0 ? 0 : i - 1;
            b = i + 1 >= profile.size() ? i : i + 1;
        }
        float dr = profile[b][0] - profile[a][0], dz = profile[b][1] - profile[a][1];
        float l = std::sqrt(dr * dr + dz * dz);
        if (l < 1e-6f) return std::array<float, 2>{1, 0};
        return std::array<float, 2>{dz / l, -dr / l};
    };
    // The last segment ends on the first one's corners exactly, so that the surface closes.
    auto corner = [&](size_t i, int k, size_t seg) {
        float a = 2 * 3.14159265f * float(k % segments) / segments;
        float ca = std::cos(a), sa = std::sin(a);
        Corner c;
        // Uses k without the wrap, so the closing column has s = 1 and the texture doesn't run
        // backwards across the last segment.
        c.s = float(k) / segments;
        c.t = arc[i] / len;
        c.p = f.Point({profile[i][0] * ca, profile[i][0] * sa, profile[i][1]});
        auto pn = profNormal(i, seg);
        c.n = Normalize(f.Dir({pn[0] * ca, pn[0] * sa, pn[1]}));
        ApplyUv(c, uv, m.charts[chart].w, len);
        return c;
    };
    for (size_t i = 0; i + 1 < profile.size(); ++i) {
        for (int k = 0; k < segments; ++k) {
            Corner a = corner(i, k, i), b = corner(i, k + 1, i), c = corner(i + 1, k + 1, i), d = corner(i + 1, k, i);
            // At a radius of zero two corners of this triangle coincide, so it is left out and the
            // other one closes the tip.
            if (profile[i][0] > 1e-5f) PushTri(m, a, b, c, mat, chart);
            if (profile[i + 1][0] > 1e-5f) PushTri(m, a, c, d, mat, chart);
        }
    }
    auto cap = [&](size_t i, bool up) {
        float r = profile[i][0];
        if (r <= 1e-5f) return;
        int cc = int(m.charts.size());
        // A cap gets its own square chart, and the disc fills the circle inscribed in it.
        m.charts.push_back({2 * r, 2 * r});
        V3 n = Normalize(f.Dir({0, 0, up ? 1.0f : -1.0f}));
        auto pt = [&](float x, float y) {
            Corner c;
            c.s = 0.5f + 0.5f * x;
            c.t = 0.5f + 0.5f * y;
            c.p = f.Point({r * x, r * y, profile[i][1]});
            c.n = n;
            ApplyUv(c, uv, 2 * r, 2 * r);
            return c;
        };
        Corner centre = pt(0, 0);
        for (int k = 0; k < segments; ++k) {
            float a0 = 2 * 3.14159265f * float(k) / segments, a1 = 2 * 3.14159265f * float((k + 1) % segments) / segments;
            Corner p = pt(std::cos(a0), std::sin(a0)), q = pt(std::cos(a1), std::sin(a1));
            // The rim order is reversed for the lower cap, so that its winding agrees with a
            // normal pointing down.
            if (up)
                PushTri(m, centre, p, q, mat, cc);
            else
                PushTri(m, centre, q, p, mat, cc);
        }
    };
    if (capBottom) cap(0, false);
    if (capTop) cap(profile.size() - 1, true);
}

void AddCylinder(Mesh& m, const Frame& f, float radius, float z0, float z1, int segments, int mat, UvSpec uv,
                 bool caps) {
    AddLathe(m, f, {{radius, z0}, {radius, z1}}, segments, mat, uv, caps, caps, false);
}

void AddSphere(Mesh& m, const Frame& f, V3 c, float radius, int segments, int mat, UvSpec uv) {
    std::vector<std::array<float, 2>> prof;
    // At least three rings, so a sphere with few segments still has some body; 12 segments give 6
    // rings of 30 degrees.
    int rings = std::max(3, segments / 2);
    for (int i = 0; i <= rings; ++i) {
        float a = -3.14159265f / 2 + 3.14159265f * float(i) / rings;
        prof.push_back({radius * std::cos(a), radius * std::sin(a)});
    }
    // The cosine at the poles is not exactly zero in floats, so the radius is set to close the
    // ends in a point.
    prof.front()[0] = 0;
    prof.back()[0] = 0;
    AddLathe(m, Compose(f, At(c)), prof, segments, mat, uv);
}

void AddTube(Mesh& m, const Frame& f, const std::vector<V3>& path, float radius, int sides, int mat, UvSpec uv) {
    if (path.size() < 2) return;
    float len = 0;
    for (size_t i = 1; i < path.size(); ++i) len += Length(path[i] - path[i - 1]);
    int chart = int(m.charts.size());
    m.charts.push_back({len, 2 * 3.14159265f * radius});
    V3 up{0, 0, 1};
    std::vector<V3> sideA, sideB;
    for (size_t i = 0; i < path.size(); ++i) {
        // The direction comes from the points on both sides, so a ring at a bend tilts halfway
        // between the two stretches. The end points have one neighbour to go by.
        V3 t = Normalize(path[std::min(i + 1, path.size() - 1)] - path[i == 0 ? 0 : i - 1]);
        // Near the vertical the cross product with up would shrink towards zero, so within about
        // 26 degrees of it the x axis serves instead.
        V3 ref = std::fabs(Dot(t, up)) > 0.9f ? V3{1, 0, 0} : up;
        V3 a = Normalize(Cross(t, ref));
        V3 b = Cross(t, a);
        sideA.push_back(a);
        sideB.push_back(b);
    }
    float run = 0;
    std::vector<float> runs(path.size(), 0.0f);
    for (size_t i = 1; i < path.size(); ++i) runs[i] = run += Length(path[i] - path[i - 1]);
    auto corner = [&](size_t i, int k) {
        float a = 2 * 3.14159265f * float(k) / sides;
        V3 n = sideA[i] * std::cos(a) + sideB[i] * std::sin(a);
        Corner c;
        c.s = len > 0 ? runs[i] / len : 0;
        c.t = float(k) / sides;
        c.p = f.Point(path[i] + n * radius);
        c.n = Normalize(f.Dir(n));
        ApplyUv(c, uv, len, 2 * 3.14159265f * radius);
        return c;
    };
    for (size_t i = 0; i + 1 < path.size(); ++i) {
        for (int k = 0; k < sides; ++k) {
            Corner a = corner(i, k), b = corner(i + 1, k), c = corner(i + 1, k + 1), d = corner(i, k + 1);
            // Rings run counter-clockwise about the path direction, so a, b, c would face inwards;
            // this order faces out. The ends of the tube stay open.
            PushTri(m, a, c, b, mat, chart);
            PushTri(m, a, d, c, mat, chart);
        }
    }
}

}  // namespace content::room
