/*
 * Represents rotations as quaternions, blends them and turns them into row-vector matrices. The
 * matrix and slerp formulas assume unit length, which callers restore with normalize where needed.
 */
#pragma once

#include "vanto/math/Scalar.h"

#include <array>
#include <cmath>

namespace vanto::math {

// A rotation; the scalar part w comes last.
template <class T>
struct Quaternion {
    T x{};
    T y{};
    T z{};
    T w{};

    constexpr Quaternion() = default;
    constexpr Quaternion(T x_, T y_, T z_, T w_) : x(x_), y(y_), z(z_), w(w_) {}
    friend constexpr bool operator==(const Quaternion&, const Quaternion&) = default;

    Quaternion& normalize()
    {
        const T xx = x * x, yy = y * y, zz = z * z, ww = w * w;
        // A zero quaternion has length 0, and dividing by it gives non-numbers.
        const float len = square_root(static_cast<float>(xx + yy + zz + ww));
        x /= len;
        y /= len;
        z /= len;
        w /= len;
        return *this;
    }
    constexpr Quaternion negated() const { return {-x, -y, -z, -w}; }
    // For a unit quaternion this is the inverse rotation.
    constexpr Quaternion conjugate() const { return {-x, -y, -z, w}; }
    constexpr T dot(const Quaternion& o) const { return x * o.x + y * o.y + z * o.z + w * o.w; }

    // The 3 x 3 rotation for row vectors, row by row.
    std::array<T, 9> rotation_matrix() const
    {
        return {1 - 2 * (y * y + z * z), 2 * (x * y + z * w),     2 * (x * z - y * w),
                2 * (x * y - z * w),     1 - 2 * (x * x + z * z), 2 * (y * z + x * w),
                2 * (x * z + y * w),     2 * (y * z - x * w),     1 - 2 * (x * x + y * y)};
    }
};

// Spherical interpolation along the shorter arc, not normalised.
template <class T>
Quaternion<T> slerp(const Quaternion<T>& q0, Quaternion<T> q1, T f)
{
    T c = q0.dot(q1);
    // q and -q are the same rotation; a negative dot product means the other sign lies nearer.
    if (c < 0) {
        c = -c;
        q1 = q1.negated();
    }
    T w0, w1;
    // Nearly equal rotations make the sine too small to divide by, so plain linear weights serve.
    // Otherwise, c = 0.5 and f = 0.5 give 60 degrees and two weights of 0.5 / 0.866 = 0.577.
    if (1 - c > static_cast<T>(0.01)) {
        const double theta = std::acos(static_cast<double>(c));
        const double s = std::sin(theta);
        w0 = static_cast<T>(std::sin((1 - f) * theta) / s);
        w1 = static_cast<T>(std::sin(f * theta) / s);
    } else {
        w0 = 1 - f;
        w1 = f;
    }
    return {w0 * q0.x + w1 * q1.x, w0 * q0.y + w1 * q1.y, w0 * q0.z + w1 * q1.z, w0 * q0.w + w1 * q1.w};
}

} // namespace vanto::math
