/*
 * Builds and combines the 3 x 3 matrices behind 2D transforms. The in-place operations work on the
 * first two rows, column by column, which equals multiplying from the left without a temporary
 * matrix. Transform2D uses them both to fold its pending values and to carry on once it is
 * complex.
 */
#include "framework/graphics/Matrix3.h"

#include <cmath>

namespace Kivo {

Matrix3::Matrix3(bool loadIdentity)
{
    if (loadIdentity) {
        LoadIdentity();
    } else {
        for (auto& row : m)
            for (float& v : row)
                v = 0.0f;
    }
}

void Matrix3::LoadIdentity()
{
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            m[i][j] = (i == j) ? 1.0f : 0.0f;
}

Matrix3 Matrix3::Multiply(const Matrix3& other) const
{
    // The product goes into a separate matrix, so other may be this very object.
    Matrix3 r(false);
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            r.m[i][j] = m[i][0] * other.m[0][j] + m[i][1] * other.m[1][j] + m[i][2] * other.m[2][j];
    return r;
}

FVector2 Matrix3::TransformPoint(const FVector2& p) const
{
    // The third row is not read and nothing is divided by it, so the result holds for affine
    // matrices only.
    return {m[0][0] * p.x + m[0][1] * p.y + m[0][2],
            m[1][0] * p.x + m[1][1] * p.y + m[1][2]};
}

FVector3 Matrix3::TransformVector(const FVector3& v) const
{
    return {m[0][0] * v.x + m[0][1] * v.y + m[0][2] * v.z,
            m[1][0] * v.x + m[1][1] * v.y + m[1][2] * v.z,
            m[2][0] * v.x + m[2][1] * v.y + m[2][2] * v.z};
}

void Matrix3::Translate(float tx, float ty)
{
    // T x this only changes the first two rows: row i += t_i x row 2.
    for (int j = 0; j < 3; ++j) {
        m[0][j] += tx * m[2][j];
        m[1][j] += ty * m[2][j];
    }
}

void Matrix3::RotateRad(float angle)
{
    const float c = std::cos(angle);
    const float s = std::sin(angle);
    for (int j = 0; j < 3; ++j) {
        // Both old values are needed for both new rows, so they are saved before the first is
        // overwritten.
        const float r0 = m[0][j];
        const float r1 = m[1][j];
        m[0][j] = c * r0 + s * r1;
        m[1][j] = -s * r0 + c * r1;
    }
}

void Matrix3::Scale(float sx, float sy)
{
    for (int j = 0; j < 3; ++j) {
        m[0][j] *= sx;
        m[1][j] *= sy;
    }
}

} // namespace Kivo
