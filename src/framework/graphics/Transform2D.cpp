/*
 * Collects translations, a rotation or a scale as plain numbers and works out the matrix late, so
 * simple transforms can be drawn with simple blits. An operation that does not fit the pending
 * form calls MakeComplex, and from then on each call goes straight to the matrix.
 */
#include "framework/graphics/Transform2D.h"

namespace Kivo {

// The zero matrix is not seen by callers of GetMatrix, because mNeedCalc starts out true and
// folding loads the identity first.
Transform2D::Transform2D() : Matrix3(false) {}

void Transform2D::Translate(float tx, float ty)
{
    if (mComplex) {
        Matrix3::Translate(tx, ty);
        return;
    }
    mNeedCalc = true;
    if (mHaveRot || mHaveScale) {
        mTransX2 += tx;
        mTransY2 += ty;
    } else {
        mTransX1 += tx;
        mTransY1 += ty;
    }
}

void Transform2D::RotateRad(float angle)
{
    if (mComplex) {
        Matrix3::RotateRad(angle);
        return;
    }
    if (mHaveScale) {
        MakeComplex();
        Matrix3::RotateRad(angle);
        return;
    }
    mNeedCalc = true;
    mHaveRot = true;
    mRot += angle;
}

void Transform2D::Scale(float sx, float sy)
{
    if (mComplex) {
        Matrix3::Scale(sx, sy);
        return;
    }
    // A negative sx stays simple only if the product is exactly -1, a pure mirror: from 1, -1
    // stays simple and -2 does not.
    const bool staysSimple = !mHaveRot && mTransX1 == 0.0f && mTransY1 == 0.0f &&
                             (sx >= 0.0f || mScaleX * sx == -1.0f) && sy >= 0.0f;
    if (staysSimple) {
        mNeedCalc = true;
        mHaveScale = true;
        mScaleX *= sx;
        mScaleY *= sy;
        return;
    }
    MakeComplex();
    Matrix3::Scale(sx, sy);
}

void Transform2D::MakeComplex()
{
    if (!mComplex) {
        mComplex = true;
        CalcMatrix();
    }
}

static void FoldPending(const Transform2D& t, Matrix3& out)
{
    out.LoadIdentity();
    out.m[0][2] = t.mTransX1;
    out.m[1][2] = t.mTransY1;
    if (t.mHaveScale) {
        out.m[0][0] = t.mScaleX;
        out.m[1][1] = t.mScaleY;
    } else if (t.mHaveRot) {
        out.RotateRad(t.mRot);
    }
    if (t.mTransX2 != 0.0f || t.mTransY2 != 0.0f)
        out.Translate(t.mTransX2, t.mTransY2);
}

void Transform2D::CalcMatrix()
{
    if (!mNeedCalc)
        return;
    mNeedCalc = false;
    // Through the Matrix3 reference the base operations run, so the pending values are read but
    // not added to.
    FoldPending(*this, *this);
}

const Matrix3& Transform2D::GetMatrix()
{
    CalcMatrix();
    return *this;
}

Matrix3 Transform2D::GetMatrix() const
{
    if (!mNeedCalc)
        return *this;
    Matrix3 r(false);
    FoldPending(*this, r);
    return r;
}

} // namespace Kivo
