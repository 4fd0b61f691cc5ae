#include <gtest/gtest.h>

#include <cmath>

#include "scene/maths.h"

namespace {

void ExpectNear(Vector3 a, Vector3 b, float eps = 1e-5f) {
    EXPECT_NEAR(a.x, b.x, eps);
    EXPECT_NEAR(a.y, b.y, eps);
    EXPECT_NEAR(a.z, b.z, eps);
}

TEST(Maths, NormaliseReturnsTheInverseLengthOrZero) {
    Vector3 tiny{0, 0, 0.000005f};
    EXPECT_EQ(Normalise(tiny), 0.0f);
    EXPECT_EQ(tiny, kZeroVector);
    Vector3 v{3, 0, 4};
    EXPECT_FLOAT_EQ(Normalise(v), 0.2f);
    ExpectNear(v, {0.6f, 0, 0.8f});
}

TEST(Maths, QuaternionProductsAndRotation) {
    const Quaternion q{0.1f, 0.2f, 0.3f, 0.927f};
    const Quaternion p = Multiply(kIdentityQuaternion, q);
    EXPECT_FLOAT_EQ(p.x, q.x);
    EXPECT_FLOAT_EQ(p.w, q.w);
    ExpectNear(Rotate(RotationZ(3.14159265f / 2), kAxisX), kAxisY);
}

TEST(Maths, SlerpLinearBranchAndShortWay) {
    const Quaternion q = RotationY(0.7f);
    for (float t : {0.0f, 0.3f, 1.0f}) {
        const Quaternion same = Slerp(q, q, t);
        EXPECT_NEAR(same.y, q.y, 1e-6f);
        EXPECT_NEAR(same.w, q.w, 1e-6f);
    }
    const Quaternion back = Slerp(q, {-q.x, -q.y, -q.z, -q.w}, 0.5f);
    EXPECT_NEAR(back.y, q.y, 1e-6f);
    EXPECT_NEAR(back.w, q.w, 1e-6f);
}

// The matrix of q turns vectors by the conjugate of q; the world's code relies on it.
TEST(Maths, MatrixOfQuaternionTurnsByTheConjugate) {
    Quaternion q = Multiply(RotationZ(0.9f), RotationX(-0.4f));
    Matrix4 m;
    ToMatrix(q, m);
    const Vector3 v{0.3f, -1.2f, 2.0f};
    ExpectNear(TransformVector(m, v), Rotate(Conjugate(q), v));
}

TEST(Maths, MatrixRoundTripTakesEveryBranch) {
    // Rotations near 180° about each axis make the trace negative, so each diagonal branch runs.
    const Quaternion cases[] = {RotationZ(0.5f), RotationX(3.0f), RotationY(3.0f), RotationZ(3.0f),
                                Multiply(RotationX(2.9f), RotationY(0.2f))};
    for (const Quaternion& q : cases) {
        Matrix4 m;
        ToMatrix(q, m);
        const Quaternion r = FromMatrix(m);
        const float sign = Dot(q, r) < 0 ? -1.0f : 1.0f;
        EXPECT_NEAR(r.x * sign, q.x, 1e-5f);
        EXPECT_NEAR(r.y * sign, q.y, 1e-5f);
        EXPECT_NEAR(r.z * sign, q.z, 1e-5f);
        EXPECT_NEAR(r.w * sign, q.w, 1e-5f);
    }
    // A matrix of NaNs (a damaged key) gives the identity, not NaNs from a square root.
    Matrix4 broken;
    for (float& e : broken.m) e = NAN;
    const Quaternion none = FromMatrix(broken);
    EXPECT_EQ(none.w, 1.0f);
}

TEST(Maths, InverseAndSingularMatrices) {
    Matrix4 m;
    ToMatrix(RotationY(0.6f), m);
    m[12] = 5;
    m[13] = -2;
    m[0] *= 2;
    Matrix4 inv, product;
    ASSERT_TRUE(Inverse(m, inv));
    Multiply(m, inv, product);
    for (int k = 0; k < 16; ++k) EXPECT_NEAR(product[k], kIdentityMatrix[k], 1e-5f) << k;

    Matrix4 singular;
    singular[5] = 0;
    EXPECT_FALSE(Inverse(singular, inv));
    for (int k = 0; k < 16; ++k) EXPECT_EQ(inv[k], kIdentityMatrix[k]);
}

TEST(Maths, FrustumTestsAreStrict) {
    // An orthographic box -1..1 on every axis seen through the identity.
    const Frustum f = ExtractFrustum(kIdentityMatrix, kIdentityMatrix);
    EXPECT_TRUE(SphereInFrustum(f, {0, 0, 0}, 0.1f));
    EXPECT_TRUE(SphereInFrustum(f, {1.5f, 0, 0}, 0.6f));
    EXPECT_FALSE(SphereInFrustum(f, {1.5f, 0, 0}, 0.5f));  // exactly −r from the right plane
    EXPECT_TRUE(CubeInFrustum(f, {1.4f, 0, 0}, 0.5f));
    EXPECT_FALSE(CubeInFrustum(f, {1.5f, 0, 0}, 0.5f));  // the nearest corners lie on the plane
    EXPECT_NEAR(f.planes[kRight].a, -1.0f, 1e-6f);
    EXPECT_NEAR(f.planes[kNear].c, 1.0f, 1e-6f);
}

}  // namespace
