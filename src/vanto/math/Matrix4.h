#pragma once

// A 4 x 4 float matrix, row by row, for row vectors: p' = p x M, so the
// translation sits in the fourth row and A x B applies A first.

#include "vanto/math/Quaternion.h"
#include "vanto/math/Vector3.h"

#include <array>

namespace vanto::math {

struct Matrix4 {
    float m[16];  // left uninitialised by default construction

    Matrix4() = default;
    static Matrix4 identity();
    static Matrix4 from_rows(const std::array<float, 16>& values);
    // The 3 x 3 in the upper left, 1 at m33.
    static Matrix4 from_3x3(const std::array<float, 9>& r);
    static Matrix4 scaling(float sx, float sy, float sz);
    static Matrix4 translation(const Vector3<float>& t);
    static Matrix4 product(const Matrix4& a, const Matrix4& b);

    float& at(int row, int column) { return m[row * 4 + column]; }
    float at(int row, int column) const { return m[row * 4 + column]; }
    std::array<float, 16> values() const;

    Matrix4& multiply(const Matrix4& b);
    // M x= diag(d0, d1, d2, d3).
    Matrix4& scale(const std::array<float, 4>& d);
    Matrix4& rotate(const std::array<float, 9>& r);
    Matrix4& rotate_z(float c, float s);
    Matrix4& translate(const Vector3<float>& t);
    Matrix4 translated(const Vector3<float>& t) const;
    // LU decomposition with implicit pivoting; a singular matrix gives a
    // meaningless result, never an error.
    Matrix4 inverse() const;

    // (x, y, z, 1) x M without the division by w.
    Vector3<float> transform_point(const Vector3<float>& p) const;

    friend bool operator==(const Matrix4& a, const Matrix4& b);
};

inline Matrix4 operator*(const Matrix4& a, const Matrix4& b)
{
    return Matrix4::product(a, b);
}

inline Matrix4 scaling(float sx, float sy, float sz)
{
    return Matrix4::scaling(sx, sy, sz);
}

struct Vector4 {
    float x = 0;
    float y = 0;
    float z = 0;
    float w = 0;

    void set(float x_, float y_, float z_, float w_)
    {
        x = x_;
        y = y_;
        z = z_;
        w = w_;
    }
    // (x, y, z, w) x M, each component summed in double precision.
    Vector4& transform(const Matrix4& m)
    {
        const double v[4] = {x, y, z, w};
        float r[4];
        for (int j = 0; j < 4; ++j) {
            double sum = v[0] * m.m[j];
            sum += v[1] * m.m[4 + j];
            sum += v[2] * m.m[8 + j];
            sum += v[3] * m.m[12 + j];
            r[j] = static_cast<float>(sum);
        }
        set(r[0], r[1], r[2], r[3]);
        return *this;
    }
};

Matrix4 perspective_matrix(float near_plane, float far_plane, float fov, float aspect);
Matrix4 orthographic_matrix(float near_plane, float far_plane, float width, float height);
Matrix4 look_at_matrix(const Vector3<float>& eye, const Vector3<float>& direction, Vector3<float> up);
Matrix4 look_at(const Vector3<float>& eye, const Vector3<float>& target, const Vector3<float>& up);

} // namespace vanto::math
