#pragma once

// A 3 x 3 float matrix for 2D affine transforms.  A point (x, y) is mapped as
// the column (x, y, 1), so m[0][2] and m[1][2] hold the translation.  Every
// in-place operation multiplies from the left: it applies after what the
// matrix already does.

namespace Kivo {

struct FVector2 {
    float x = 0.0f;
    float y = 0.0f;
};

struct FVector3 {
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;
};

class Matrix3 {
public:
    // The identity, or all zeros when loadIdentity is false (the values are
    // meant to be overwritten before use).
    explicit Matrix3(bool loadIdentity = true);

    void LoadIdentity();

    // this x other, as a new matrix.
    Matrix3 Multiply(const Matrix3& other) const;
    Matrix3 operator*(const Matrix3& other) const { return Multiply(other); }

    FVector2 TransformPoint(const FVector2& p) const;
    FVector3 TransformVector(const FVector3& v) const;

    // this = T(tx, ty) x this
    void Translate(float tx, float ty);
    // this = R(a) x this, R = [[cos a, sin a, 0], [-sin a, cos a, 0], [0, 0, 1]]
    void RotateRad(float angle);
    // this = S(sx, sy) x this
    void Scale(float sx, float sy);

    float m[3][3];
};

} // namespace Kivo
