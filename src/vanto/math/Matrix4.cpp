/*
 * Builds, combines, inverts and applies 4 x 4 matrices for row vectors. The in-place operations
 * put the new transform on the right, so it acts after what the matrix already does. Sums are
 * mostly formed in double and rounded to float on storing. The projection and view builders at the
 * end use a depth axis that grows away from the eye.
 */
#include "vanto/math/Matrix4.h"

#include <cmath>
#include <cstring>

namespace vanto::math {

Matrix4 Matrix4::identity()
{
    Matrix4 r;
    // Diagonal elements sit 5 apart in row order: indices 0, 5, 10 and 15.
    for (int i = 0; i < 16; ++i)
        r.m[i] = (i % 5 == 0) ? 1.0f : 0.0f;
    return r;
}

Matrix4 Matrix4::from_rows(const std::array<float, 16>& values)
{
    Matrix4 r;
    std::memcpy(r.m, values.data(), sizeof r.m);
    return r;
}

Matrix4 Matrix4::from_3x3(const std::array<float, 9>& v)
{
    return from_rows({v[0], v[1], v[2], 0, v[3], v[4], v[5], 0, v[6], v[7], v[8], 0, 0, 0, 0, 1});
}

Matrix4 Matrix4::scaling(float sx, float sy, float sz)
{
    return from_rows({sx, 0, 0, 0, 0, sy, 0, 0, 0, 0, sz, 0, 0, 0, 0, 1});
}

Matrix4 Matrix4::translation(const Vector3<float>& t)
{
    return from_rows({1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, t.x, t.y, t.z, 1});
}

Matrix4 Matrix4::product(const Matrix4& a, const Matrix4& b)
{
    // The result is built apart from both operands, so multiply can pass *this as a and assign the
    // result back to it.
    Matrix4 r;
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) {
            double sum = 0;
            for (int k = 0; k < 4; ++k)
                sum += static_cast<double>(a.m[i * 4 + k]) * b.m[k * 4 + j];
            r.m[i * 4 + j] = static_cast<float>(sum);
        }
    return r;
}

std::array<float, 16> Matrix4::values() const
{
    std::array<float, 16> r;
    std::memcpy(r.data(), m, sizeof m);
    return r;
}

Matrix4& Matrix4::multiply(const Matrix4& b)
{
    *this = product(*this, b);
    return *this;
}

// Post-multiplying by a diagonal matrix scales whole columns: column j takes d[j], including the w
// column, which takes d[3].
Matrix4& Matrix4::scale(const std::array<float, 4>& d)
{
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            m[i * 4 + j] = static_cast<float>(static_cast<double>(m[i * 4 + j]) * d[j]);
    return *this;
}

Matrix4& Matrix4::rotate(const std::array<float, 9>& r)
{
    return multiply(from_3x3(r));
}

Matrix4& Matrix4::rotate_z(float c, float s)
{
    // With c = 0 and s = 1 the point (1, 0) goes to (0, 1).
    return multiply(from_rows({c, s, 0, 0, -s, c, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}));
}

Matrix4& Matrix4::translate(const Vector3<float>& t)
{
    for (int i = 0; i < 4; ++i) {
        // Equals multiplying by a translation matrix, without the full product: each row adds its
        // w element times t. With a last column of 0, 0, 0, 1 only the fourth row changes.
        const double w = m[i * 4 + 3];
        m[i * 4 + 0] = static_cast<float>(m[i * 4 + 0] + w * t.x);
        m[i * 4 + 1] = static_cast<float>(m[i * 4 + 1] + w * t.y);
        m[i * 4 + 2] = static_cast<float>(m[i * 4 + 2] + w * t.z);
    }
    return *this;
}

Matrix4 Matrix4::translated(const Vector3<float>& t) const
{
    Matrix4 r = *this;
    return r.translate(t);
}

Matrix4 Matrix4::inverse() const
{
    // Decomposes a copy of the matrix in place into a lower factor with an implied unit diagonal
    // and an upper factor, then solves for one column of the inverse at a time.
    double a[4][4];
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            a[i][j] = m[i * 4 + j];
    int index[4];
    double scale[4];
    for (int i = 0; i < 4; ++i) {
        // Each row's largest magnitude gives its scale, so pivots are compared relative to their
        // row. A row of large numbers therefore gains no advantage from its size alone.
        double big = 0;
        for (int j = 0; j < 4; ++j)
            big = std::fmax(big, std::fabs(a[i][j]));
        scale[i] = big == 0 ? 0 : 1.0 / big;  // a zero row stays zero; its pivot becomes tiny
    }
    // Crout's method.
    for (int j = 0; j < 4; ++j) {
        for (int i = 0; i < j; ++i) {
            double sum = a[i][j];
            for (int k = 0; k < i; ++k)
                sum -= a[i][k] * a[k][j];
            a[i][j] = sum;
        }
        double big = 0;
        int imax = j;
        for (int i = j; i < 4; ++i) {
            double sum = a[i][j];
            for (int k = 0; k < j; ++k)
                sum -= a[i][k] * a[k][j];
            a[i][j] = sum;
            const double candidate = scale[i] * std::fabs(sum);
            if (candidate >= big) {
                big = candidate;
                imax = i;
            }
        }
        if (j != imax) {
            for (int k = 0; k < 4; ++k)
                std::swap(a[imax][k], a[j][k]);
            // The row now at imax came from j and brings its scale along. Row j is finished, so
            // its own scale is no longer needed.
            scale[imax] = scale[j];
        }
        // Records the exchange, so that the substitution below can apply the same one to the
        // right-hand side.
        index[j] = imax;
        // A tiny pivot replaces zero to keep the divisions here and in the back substitution
        // defined.
        if (a[j][j] == 0)
            a[j][j] = 1e-20;
        if (j != 3) {
            const double d = 1.0 / a[j][j];
            for (int i = j + 1; i < 4; ++i)
                a[i][j] *= d;
        }
    }
    Matrix4 r;
    for (int col = 0; col < 4; ++col) {
        double b[4] = {0, 0, 0, 0};
        b[col] = 1;
        // ii is the first row with a non-zero right-hand side. Earlier entries are zero and
        // contribute nothing, so the forward sums start there.
        int ii = -1;
        for (int i = 0; i < 4; ++i) {
            // Undoes the row exchange while substituting: the entry of the pivot row is taken, and
            // the displaced one moves into its place.
            const int ip = index[i];
            double sum = b[ip];
            b[ip] = b[i];
            if (ii >= 0) {
                for (int k = ii; k < i; ++k)
                    sum -= a[i][k] * b[k];
            } else if (sum != 0) {
                ii = i;
            }
            b[i] = sum;
        }
        // Back substitution runs upwards, because each unknown needs those below it already
        // solved.
        for (int i = 3; i >= 0; --i) {
            double sum = b[i];
            for (int k = i + 1; k < 4; ++k)
                sum -= a[i][k] * b[k];
            b[i] = sum / a[i][i];
        }
        for (int i = 0; i < 4; ++i)
            r.m[i * 4 + col] = static_cast<float>(b[i]);
    }
    return r;
}

Vector3<float> Matrix4::transform_point(const Vector3<float>& p) const
{
    return {p.x * m[0] + p.y * m[4] + p.z * m[8] + m[12], p.x * m[1] + p.y * m[5] + p.z * m[9] + m[13],
            p.x * m[2] + p.y * m[6] + p.z * m[10] + m[14]};
}

// Compares by value, not by bytes: 0 equals -0, and a matrix holding a NaN differs even from
// itself.
bool operator==(const Matrix4& a, const Matrix4& b)
{
    for (int i = 0; i < 16; ++i)
        if (a.m[i] != b.m[i])
            return false;
    return true;
}

Matrix4 perspective_matrix(float near_plane, float far_plane, float fov, float aspect)
{
    // Starts from all zeros, since a default-constructed matrix has no defined elements.
    Matrix4 r = Matrix4::from_rows({});
    const float x = static_cast<float>(1.0 / std::tan(fov / 2.0));
    r.at(0, 0) = x;
    r.at(1, 1) = x * aspect;
    // Depth maps to 0 at the near plane and 1 at the far plane after division by w, which is the
    // input z. With planes 1 and 101 the terms are 1.01 and -1.01: z = 1 gives 0, and z = 101
    // gives 101 / 101 = 1.
    r.at(2, 2) = far_plane / (far_plane - near_plane);
    r.at(2, 3) = 1;
    r.at(3, 2) = -near_plane * far_plane / (far_plane - near_plane);
    return r;
}

Matrix4 orthographic_matrix(float near_plane, float far_plane, float width, float height)
{
    Matrix4 r = Matrix4::from_rows({});
    // A width of 800 maps x = 400 to 1. Depth runs linearly from 0 to 1 and w stays 1.
    r.at(0, 0) = 2 / width;
    r.at(1, 1) = 2 / height;
    r.at(2, 2) = 1 / (far_plane - near_plane);
    r.at(3, 2) = -near_plane / (far_plane - near_plane);
    r.at(3, 3) = 1;
    return r;
}

Matrix4 look_at_matrix(const Vector3<float>& eye, const Vector3<float>& direction, Vector3<float> up)
{
    const Vector3<float> z = direction.normalized();
    // An up vector parallel to the view direction would make the cross product vanish, so another
    // one is chosen. The test detects this for an up vector of unit length.
    if (std::fabs(std::fabs(up.dot(z)) - 1) < 1.1920929e-7f)
        up = Vector3<float>::perpendicular(up);
    const Vector3<float> x = up.cross(z).normalized();
    const Vector3<float> y = z.cross(x).normalized();
    // The axes form the columns, so a point is projected onto each by a dot product. The fourth
    // row moves the eye to the origin.
    return Matrix4::from_rows({x.x, y.x, z.x, 0, x.y, y.y, z.y, 0, x.z, y.z, z.z, 0,  //
                               -x.dot(eye), -y.dot(eye), -z.dot(eye), 1});
}

Matrix4 look_at(const Vector3<float>& eye, const Vector3<float>& target, const Vector3<float>& up)
{
    return look_at_matrix(eye, target - eye, up);
}

} // namespace vanto::math
