// Vectors, quaternions, column-major matrices and the view frustum shared by every part of
// the 3D world. Header-only: these run in the inner loops of skinning, particles and
// visibility, so they must inline. The world is z-up; angles are radians unless a name says
// degrees.
#pragma once

#include <cmath>

// ---------------------------------------------------------------------------- vectors
struct Vector3 {
    float x = 0, y = 0, z = 0;
};

constexpr Vector3 operator+(Vector3 a, Vector3 b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
constexpr Vector3 operator-(Vector3 a, Vector3 b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
constexpr Vector3 operator-(Vector3 a) { return {-a.x, -a.y, -a.z}; }
constexpr Vector3 operator*(Vector3 a, float s) { return {a.x * s, a.y * s, a.z * s}; }
constexpr Vector3 operator*(float s, Vector3 a) { return a * s; }
constexpr Vector3& operator+=(Vector3& a, Vector3 b) { return a = a + b; }
constexpr Vector3& operator-=(Vector3& a, Vector3 b) { return a = a - b; }
constexpr Vector3& operator*=(Vector3& a, float s) { return a = a * s; }
constexpr bool operator==(Vector3 a, Vector3 b) { return a.x == b.x && a.y == b.y && a.z == b.z; }

inline constexpr Vector3 kZeroVector{0, 0, 0};
inline constexpr Vector3 kAxisX{1, 0, 0}, kAxisY{0, 1, 0}, kAxisZ{0, 0, 1};
inline constexpr Vector3 kAxisNegX{-1, 0, 0}, kAxisNegY{0, -1, 0}, kAxisNegZ{0, 0, -1};

constexpr Vector3 Cross(Vector3 u, Vector3 v) {
    return {u.y * v.z - u.z * v.y, u.z * v.x - u.x * v.z, u.x * v.y - u.y * v.x};
}
constexpr float Dot(Vector3 u, Vector3 v) { return u.x * v.x + u.y * v.y + u.z * v.z; }
inline float Length(Vector3 v) { return std::sqrt(Dot(v, v)); }
inline float Distance(Vector3 p, Vector3 q) { return Length(q - p); }

// Scales v to unit length and returns 1/|v|; a vector too short to have a direction becomes
// the zero vector and the result is 0.
inline float Normalise(Vector3& v) {
    const float length = Length(v);
    if (length > 0.00001f) {
        const float inverse = 1.0f / length;
        v *= inverse;
        return inverse;
    }
    v = kZeroVector;
    return 0.0f;
}

// (x, y, z) at unit length with no guard: only for vectors known not to be zero.
inline Vector3 Unit(float x, float y, float z) {
    const float inverse = 1.0f / std::sqrt(x * x + y * y + z * z);
    return {x * inverse, y * inverse, z * inverse};
}

// ---------------------------------------------------------------------------- quaternions
struct Quaternion {
    float x = 0, y = 0, z = 0, w = 1;
};

inline constexpr Quaternion kIdentityQuaternion{0, 0, 0, 1};

constexpr Quaternion Conjugate(Quaternion q) { return {-q.x, -q.y, -q.z, q.w}; }
constexpr float Dot(Quaternion a, Quaternion b) { return a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w; }

inline void Normalise(Quaternion& q) {
    const float length = std::sqrt(Dot(q, q));
    if (length > 0.0f) q = {q.x / length, q.y / length, q.z / length, q.w / length};
}

// The Hamilton product a·b.
constexpr Quaternion Multiply(Quaternion a, Quaternion b) {
    return {a.w * b.x + a.x * b.w + a.y * b.z - a.z * b.y,
            a.w * b.y - a.x * b.z + a.y * b.w + a.z * b.x,
            a.w * b.z + a.x * b.y - a.y * b.x + a.z * b.w,
            a.w * b.w - a.x * b.x - a.y * b.y - a.z * b.z};
}

// v turned by q, as q·(v, 1)·q*.
constexpr Vector3 Rotate(Quaternion q, Vector3 v) {
    const Quaternion r = Multiply(Multiply(q, {v.x, v.y, v.z, 1.0f}), Conjugate(q));
    return {r.x, r.y, r.z};
}

inline Quaternion RotationX(float angle) { return {std::sin(angle / 2), 0, 0, std::cos(angle / 2)}; }
inline Quaternion RotationY(float angle) { return {0, std::sin(angle / 2), 0, std::cos(angle / 2)}; }
inline Quaternion RotationZ(float angle) { return {0, 0, std::sin(angle / 2), std::cos(angle / 2)}; }

// Spherical interpolation the short way round; nearly equal rotations blend linearly. The
// result is not renormalised.
inline Quaternion Slerp(Quaternion q1, Quaternion q2, float t) {
    float c = Dot(q1, q2);
    if (c < 0.0f) {
        q2 = {-q2.x, -q2.y, -q2.z, -q2.w};
        c = -c;
    }
    float w1 = 1.0f - t, w2 = t;
    if (1.0f - c > 0.000001f) {
        const float theta = std::acos(c);
        const float sinTheta = std::sin(theta);
        w1 = std::sin((1.0f - t) * theta) / sinTheta;
        w2 = std::sin(t * theta) / sinTheta;
    }
    return {w1 * q1.x + w2 * q2.x, w1 * q1.y + w2 * q2.y, w1 * q1.z + w2 * q2.z, w1 * q1.w + w2 * q2.w};
}

// ---------------------------------------------------------------------------- matrices
// Column-major as OpenGL takes it: m[k] is row k % 4, column k / 4.
struct Matrix4 {
    float m[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    float& operator[](int k) { return m[k]; }
    float operator[](int k) const { return m[k]; }
    float at(int row, int column) const { return m[column * 4 + row]; }
};

inline constexpr Matrix4 kIdentityMatrix{};

// Writes the rotation part only; the caller starts from the identity. This is the transpose
// of the usual rotation matrix of q, so multiplying a vector by it turns the vector by the
// conjugate of q. The model, train and skinning code are built on this convention.
inline void ToMatrix(Quaternion q, Matrix4& out) {
    const float x = q.x, y = q.y, z = q.z, w = q.w;
    out[0] = 1 - 2 * y * y - 2 * z * z;
    out[1] = 2 * (x * y - z * w);
    out[2] = 2 * (x * z + y * w);
    out[4] = 2 * (x * y + z * w);
    out[5] = 1 - 2 * x * x - 2 * z * z;
    out[6] = 2 * (y * z - x * w);
    out[8] = 2 * (x * z - y * w);
    out[9] = 2 * (y * z + x * w);
    out[10] = 1 - 2 * x * x - 2 * y * y;
}

// The inverse of ToMatrix. Taking the largest diagonal element keeps the square root at 1 or
// more for any finite matrix; one holding NaNs gives the identity.
inline Quaternion FromMatrix(const Matrix4& m) {
    const float trace = m[0] + m[5] + m[10];
    if (trace > 0.0f) {
        const float s = std::sqrt(trace + 1.0f);
        const float f = 0.5f / s;
        return {(m[9] - m[6]) * f, (m[2] - m[8]) * f, (m[4] - m[1]) * f, s / 2};
    }
    int i = 0;
    if (m[5] > m[0]) i = 1;
    if (m[10] > m[i * 5]) i = 2;
    const int j = (i + 1) % 3, k = (i + 2) % 3;
    const float radicand = m[i * 5] - (m[j * 5] + m[k * 5]) + 1.0f;
    if (!(radicand > 1e-12f)) return kIdentityQuaternion;
    const float s = std::sqrt(radicand);
    const float f = 0.5f / s;
    // Element (row, column) sits at column * 4 + row.
    auto at = [&](int row, int column) { return m[column * 4 + row]; };
    float q[3];
    q[i] = s / 2;
    q[j] = (at(j, i) + at(i, j)) * f;
    q[k] = (at(k, i) + at(i, k)) * f;
    // w from the antisymmetric pair of (j, k): m(j, k) − m(k, j) is 4·q_i·w.
    const float w = (at(j, k) - at(k, j)) * f;
    return {q[0], q[1], q[2], w};
}

// A·B into `out` (which may not alias either input).
inline void Multiply(const Matrix4& a, const Matrix4& b, Matrix4& out) {
    for (int column = 0; column < 4; ++column) {
        for (int row = 0; row < 4; ++row) {
            float sum = 0;
            for (int k = 0; k < 4; ++k) sum += a.at(row, k) * b.at(k, column);
            out[column * 4 + row] = sum;
        }
    }
}

// The inverse by the adjugate. A singular matrix (or one holding NaNs) has none: `out`
// becomes the identity and the result is false.
inline bool Inverse(const Matrix4& a, Matrix4& out) {
    const float* m = a.m;
    float inv[16];
    inv[0] = m[5] * m[10] * m[15] - m[5] * m[11] * m[14] - m[9] * m[6] * m[15] + m[9] * m[7] * m[14] + m[13] * m[6] * m[11] - m[13] * m[7] * m[10];
    inv[4] = -m[4] * m[10] * m[15] + m[4] * m[11] * m[14] + m[8] * m[6] * m[15] - m[8] * m[7] * m[14] - m[12] * m[6] * m[11] + m[12] * m[7] * m[10];
    inv[8] = m[4] * m[9] * m[15] - m[4] * m[11] * m[13] - m[8] * m[5] * m[15] + m[8] * m[7] * m[13] + m[12] * m[5] * m[11] - m[12] * m[7] * m[9];
    inv[12] = -m[4] * m[9] * m[14] + m[4] * m[10] * m[13] + m[8] * m[5] * m[14] - m[8] * m[6] * m[13] - m[12] * m[5] * m[10] + m[12] * m[6] * m[9];
    inv[1] = -m[1] * m[10] * m[15] + m[1] * m[11] * m[14] + m[9] * m[2] * m[15] - m[9] * m[3] * m[14] - m[13] * m[2] * m[11] + m[13] * m[3] * m[10];
    inv[5] = m[0] * m[10] * m[15] - m[0] * m[11] * m[14] - m[8] * m[2] * m[15] + m[8] * m[3] * m[14] + m[12] * m[2] * m[11] - m[12] * m[3] * m[10];
    inv[9] = -m[0] * m[9] * m[15] + m[0] * m[11] * m[13] + m[8] * m[1] * m[15] - m[8] * m[3] * m[13] - m[12] * m[1] * m[11] + m[12] * m[3] * m[9];
    inv[13] = m[0] * m[9] * m[14] - m[0] * m[10] * m[13] - m[8] * m[1] * m[14] + m[8] * m[2] * m[13] + m[12] * m[1] * m[10] - m[12] * m[2] * m[9];
    inv[2] = m[1] * m[6] * m[15] - m[1] * m[7] * m[14] - m[5] * m[2] * m[15] + m[5] * m[3] * m[14] + m[13] * m[2] * m[7] - m[13] * m[3] * m[6];
    inv[6] = -m[0] * m[6] * m[15] + m[0] * m[7] * m[14] + m[4] * m[2] * m[15] - m[4] * m[3] * m[14] - m[12] * m[2] * m[7] + m[12] * m[3] * m[6];
    inv[10] = m[0] * m[5] * m[15] - m[0] * m[7] * m[13] - m[4] * m[1] * m[15] + m[4] * m[3] * m[13] + m[12] * m[1] * m[7] - m[12] * m[3] * m[5];
    inv[14] = -m[0] * m[5] * m[14] + m[0] * m[6] * m[13] + m[4] * m[1] * m[14] - m[4] * m[2] * m[13] - m[12] * m[1] * m[6] + m[12] * m[2] * m[5];
    inv[3] = -m[1] * m[6] * m[11] + m[1] * m[7] * m[10] + m[5] * m[2] * m[11] - m[5] * m[3] * m[10] - m[9] * m[2] * m[7] + m[9] * m[3] * m[6];
    inv[7] = m[0] * m[6] * m[11] - m[0] * m[7] * m[10] - m[4] * m[2] * m[11] + m[4] * m[3] * m[10] + m[8] * m[2] * m[7] - m[8] * m[3] * m[6];
    inv[11] = -m[0] * m[5] * m[11] + m[0] * m[7] * m[9] + m[4] * m[1] * m[11] - m[4] * m[3] * m[9] - m[8] * m[1] * m[7] + m[8] * m[3] * m[5];
    inv[15] = m[0] * m[5] * m[10] - m[0] * m[6] * m[9] - m[4] * m[1] * m[10] + m[4] * m[2] * m[9] + m[8] * m[1] * m[6] - m[8] * m[2] * m[5];
    // The determinant along the first column.
    const float det = m[0] * inv[0] + m[1] * inv[4] + m[2] * inv[8] + m[3] * inv[12];
    if (!std::isfinite(det) || det == 0.0f) {
        out = kIdentityMatrix;
        return false;
    }
    const float scale = 1.0f / det;
    for (int k = 0; k < 16; ++k) out[k] = inv[k] * scale;
    return true;
}

// A direction transformed by the rotation part only.
inline Vector3 TransformVector(const Matrix4& m, Vector3 v) {
    return {m[0] * v.x + m[4] * v.y + m[8] * v.z,
            m[1] * v.x + m[5] * v.y + m[9] * v.z,
            m[2] * v.x + m[6] * v.y + m[10] * v.z};
}

// ---------------------------------------------------------------------------- frustum
// Points with a·x + b·y + c·z + d > 0 are inside; (a, b, c) has unit length.
struct Plane {
    float a = 0, b = 0, c = 0, d = 0;
};
inline float PlaneDistance(const Plane& p, Vector3 v) { return p.a * v.x + p.b * v.y + p.c * v.z + p.d; }

enum FrustumSide { kRight, kLeft, kBottom, kTop, kFar, kNear };
struct Frustum {
    Plane planes[6];  // in FrustumSide order
};

// The six planes of clip = projection·modelview, by the usual row sums and differences.
inline Frustum ExtractFrustum(const Matrix4& projection, const Matrix4& modelview) {
    Matrix4 clip;
    Multiply(projection, modelview, clip);
    auto row = [&](int r) { return Plane{clip.at(r, 0), clip.at(r, 1), clip.at(r, 2), clip.at(r, 3)}; };
    const Plane r1 = row(0), r2 = row(1), r3 = row(2), r4 = row(3);
    auto plus = [](Plane p, Plane q, float sign) {
        return Plane{p.a + sign * q.a, p.b + sign * q.b, p.c + sign * q.c, p.d + sign * q.d};
    };
    Frustum f;
    f.planes[kRight] = plus(r4, r1, -1);
    f.planes[kLeft] = plus(r4, r1, +1);
    f.planes[kBottom] = plus(r4, r2, +1);
    f.planes[kTop] = plus(r4, r2, -1);
    f.planes[kFar] = plus(r4, r3, -1);
    f.planes[kNear] = plus(r4, r3, +1);
    for (Plane& p : f.planes) {
        const float length = std::sqrt(p.a * p.a + p.b * p.b + p.c * p.c);
        if (length > 0.0f) p = {p.a / length, p.b / length, p.c / length, p.d / length};
    }
    return f;
}

// Outside as soon as the sphere lies wholly behind one plane; touching from behind counts
// as outside.
inline bool SphereInFrustum(const Frustum& f, Vector3 p, float r) {
    for (const Plane& plane : f.planes)
        if (PlaneDistance(plane, p) <= -r) return false;
    return true;
}

// Outside when, for some plane, no corner of the cube of half-size s is strictly inside.
inline bool CubeInFrustum(const Frustum& f, Vector3 p, float s) {
    for (const Plane& plane : f.planes) {
        bool anyInside = false;
        for (int corner = 0; corner < 8 && !anyInside; ++corner) {
            const Vector3 v{p.x + (corner & 1 ? s : -s), p.y + (corner & 2 ? s : -s), p.z + (corner & 4 ? s : -s)};
            anyInside = PlaneDistance(plane, v) > 0.0f;
        }
        if (!anyInside) return false;
    }
    return true;
}

// True when the eye is farther than `reach` from the box on some axis. With `reach` the near
// plane's (NearPlaneReach), no face of the box is then cut away by the near plane, and every
// ray into the box meets a front face before any back face: what the box's back faces would
// draw is then hidden behind its front faces.
inline bool EyeClearOfBox(Vector3 eye, Vector3 centre, Vector3 size, float reach) {
    return std::fabs(eye.x - centre.x) > size.x * 0.5f + reach || std::fabs(eye.y - centre.y) > size.y * 0.5f + reach ||
           std::fabs(eye.z - centre.z) > size.z * 0.5f + reach;
}
