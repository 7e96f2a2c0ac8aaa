#pragma once

#include "framework/graphics/Matrix3.h"

namespace Kivo {

// A matrix that keeps translations, one rotation and one scale pending and
// folds them into the matrix only when the matrix is asked for.  While not
// complex the matrix is  second translation x (scale or rotation) x first
// translation.  The drawing context reads the flags and pending values
// directly to pick a plain, mirrored, stretched or rotated blit.
class Transform2D : public Matrix3 {
public:
    Transform2D();

    void Translate(float tx, float ty);
    void RotateRad(float angle);
    void Scale(float sx, float sy);

    // Turns the transform into a plain matrix for the rest of its life.
    void MakeComplex();
    // Folds the pending values into the matrix part when they changed.
    void CalcMatrix();
    const Matrix3& GetMatrix();
    // The same matrix for a transform that cannot be updated in place: the
    // pending values are folded into a copy when the matrix part is stale.
    Matrix3 GetMatrix() const;

    bool mNeedCalc = true;
    bool mComplex = false;
    bool mHaveRot = false;
    bool mHaveScale = false;
    float mTransX1 = 0.0f;
    float mTransY1 = 0.0f;
    float mTransX2 = 0.0f;
    float mTransY2 = 0.0f;
    float mScaleX = 1.0f;
    float mScaleY = 1.0f;
    float mRot = 0.0f;
};

} // namespace Kivo
