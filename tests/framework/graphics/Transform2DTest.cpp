/*
 * Checks the 3x3 matrix operations and how Transform2D puts them off. A Transform2D keeps
 * translations, rotation and scale as pending values while their order allows it, and mComplex
 * tells when it has gone over to one full matrix; GetMatrix folds what is pending. The tests
 * compare its result with explicit products of Rot, Scl and Trn, in which the operation applied
 * last stands leftmost.
 */
#include "framework/graphics/Matrix3.h"
#include "framework/graphics/Transform2D.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

using Kivo::FVector2;
using Kivo::FVector3;
using Kivo::Matrix3;
using Kivo::Transform2D;

namespace {

constexpr float kHalfPi = std::numbers::pi_v<float> / 2.0f;

Matrix3 Make(std::initializer_list<float> values)
{
    // Starts with the elements unset, as the loop fills all nine row by row; the list must
    // therefore hold nine values.
    Matrix3 r(false);
    auto it = values.begin();
    for (auto& row : r.m)
        for (float& v : row)
            v = *it++;
    return r;
}

void ExpectNear(const Matrix3& a, const Matrix3& b)
{
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            EXPECT_NEAR(a.m[i][j], b.m[i][j], 1e-5f) << "element [" << i << "][" << j << "]";
}

Matrix3 Rot(float a)
{
    Matrix3 r;
    r.RotateRad(a);
    return r;
}

Matrix3 Scl(float sx, float sy)
{
    Matrix3 r;
    r.Scale(sx, sy);
    return r;
}

Matrix3 Trn(float tx, float ty)
{
    Matrix3 r;
    r.Translate(tx, ty);
    return r;
}

} // namespace

TEST(Matrix3, IdentityAndUnsetConstruction)
{
    ExpectNear(Matrix3(), Make({1, 0, 0, 0, 1, 0, 0, 0, 1}));
    Matrix3 m = Make({1, 2, 3, 4, 5, 6, 7, 8, 9});
    m.LoadIdentity();
    ExpectNear(m, Matrix3());
}

TEST(Matrix3, MultiplyIsRowByColumn)
{
    const Matrix3 a = Make({1, 2, 3, 4, 5, 6, 7, 8, 9});
    const Matrix3 b = Make({9, 8, 7, 6, 5, 4, 3, 2, 1});
    ExpectNear(a.Multiply(b), Make({30, 24, 18, 84, 69, 54, 138, 114, 90}));
    ExpectNear(b * a, Make({90, 114, 138, 54, 69, 84, 18, 24, 30}));
}

TEST(Matrix3, InPlaceOperationsMultiplyFromTheLeft)
{
    const Matrix3 base = Make({1, 2, 3, 4, 5, 6, 0, 0, 1});
    Matrix3 t = base;
    // From the left, the offset is added to the last column, 3 + 10 = 13 and 6 + 20 = 26; from the
    // right, the linear part would act on the offset first.
    t.Translate(10, 20);
    ExpectNear(t, Trn(10, 20) * base);
    Matrix3 r = base;
    r.RotateRad(0.7f);
    ExpectNear(r, Rot(0.7f) * base);
    Matrix3 s = base;
    s.Scale(2, -3);
    ExpectNear(s, Scl(2, -3) * base);
}

TEST(Matrix3, PointsAndVectors)
{
    const FVector2 p = Rot(kHalfPi).TransformPoint({1, 0});
    EXPECT_NEAR(p.x, 0.0f, 1e-6f);
    EXPECT_NEAR(p.y, -1.0f, 1e-6f);

    const Matrix3 m = Make({1, 2, 3, 4, 5, 6, 7, 8, 9});
    // A point counts as (x, y, 1): 1 + 2 + 3 = 6 and 4 + 5 + 6 = 15, with no division by the
    // bottom row's 24.
    const FVector2 q = m.TransformPoint({1, 1});
    EXPECT_FLOAT_EQ(q.x, 6);
    EXPECT_FLOAT_EQ(q.y, 15);
    const FVector3 v = m.TransformVector({1, 0, 2});
    EXPECT_FLOAT_EQ(v.x, 7);
    EXPECT_FLOAT_EQ(v.y, 16);
    EXPECT_FLOAT_EQ(v.z, 25);
}

TEST(Transform2D, NewAndTranslatedTransforms)
{
    Transform2D t;
    ExpectNear(t.GetMatrix(), Matrix3());
    t.Translate(10, 20);
    ExpectNear(t.GetMatrix(), Make({1, 0, 10, 0, 1, 20, 0, 0, 1}));
    EXPECT_FALSE(t.mComplex);
}

TEST(Transform2D, TranslationsAroundARotation)
{
    Transform2D t;
    t.Translate(10, 0);
    t.RotateRad(kHalfPi);
    t.Translate(5, 0);
    EXPECT_FALSE(t.mComplex);
    EXPECT_FLOAT_EQ(t.mTransX1, 10);
    EXPECT_FLOAT_EQ(t.mTransX2, 5);
    // The origin moves to (10, 0), the quarter turn takes that to (0, -10), and the later shift
    // gives (5, -10).
    const FVector2 p = t.GetMatrix().TransformPoint({0, 0});
    EXPECT_NEAR(p.x, 5.0f, 1e-5f);
    EXPECT_NEAR(p.y, -10.0f, 1e-5f);
}

TEST(Transform2D, RotationAfterScaleBecomesComplex)
{
    Transform2D t;
    t.Scale(2, 3);
    EXPECT_FALSE(t.mComplex);
    t.RotateRad(0.4f);
    EXPECT_TRUE(t.mComplex);
    ExpectNear(t.GetMatrix(), Rot(0.4f) * Scl(2, 3));
    // Once complex, every operation acts on the matrix.
    t.Translate(1, 2);
    ExpectNear(t.GetMatrix(), Trn(1, 2) * Rot(0.4f) * Scl(2, 3));
}

TEST(Transform2D, MirrorsAndNegativeScales)
{
    Transform2D mirror;
    mirror.Scale(-1, 1);
    EXPECT_FALSE(mirror.mComplex);
    EXPECT_TRUE(mirror.mHaveScale);
    ExpectNear(mirror.GetMatrix(), Scl(-1, 1));
    // A second scale on top of the pending mirror makes the transform complex, and the two
    // multiply out to the identity.
    mirror.Scale(-1, 1);
    EXPECT_TRUE(mirror.mComplex);
    ExpectNear(mirror.GetMatrix(), Matrix3());

    Transform2D flipY;
    // Unlike -1 in x, this negative y scale goes straight to the matrix.
    flipY.Scale(1, -1);
    EXPECT_TRUE(flipY.mComplex);
    ExpectNear(flipY.GetMatrix(), Scl(1, -1));

    Transform2D shifted;
    shifted.Translate(3, 0);
    shifted.Scale(2, 2);
    EXPECT_TRUE(shifted.mComplex);
    ExpectNear(shifted.GetMatrix(), Scl(2, 2) * Trn(3, 0));
}

TEST(Transform2D, PendingRotationsAddUp)
{
    Transform2D t;
    t.RotateRad(0.25f);
    t.RotateRad(0.5f);
    EXPECT_FALSE(t.mComplex);
    ExpectNear(t.GetMatrix(), Rot(0.75f));
    t.Translate(4, -2);
    ExpectNear(t.GetMatrix(), Trn(4, -2) * Rot(0.75f));
}

TEST(Transform2D, MatrixIsRecomputedAfterEachChange)
{
    Transform2D t;
    t.Scale(2, 2);
    ExpectNear(t.GetMatrix(), Scl(2, 2));
    // The matrix has been read once already, so this change must make the kept result stale: 2 * 3
    // = 6 and 2 * 1 = 2.
    t.Scale(3, 1);
    ExpectNear(t.GetMatrix(), Scl(6, 2));

    // A read-only copy folds its pending values without changing itself.
    Transform2D u;
    u.Translate(7, 8);
    // cu refers to u itself, not to a copy, so mNeedCalc below shows that the const read left u's
    // pending state alone.
    const Transform2D& cu = u;
    ExpectNear(cu.GetMatrix(), Trn(7, 8));
    EXPECT_TRUE(u.mNeedCalc);
}
