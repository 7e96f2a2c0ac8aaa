/*
 * Supplies the three-component arithmetic that the matrix code builds on. Operators and products
 * return new values, while the compound operators, set and normalize change the vector in place.
 * Lengths go through square_root and so have float precision.
 */
#pragma once

#include "vanto/math/Scalar.h"

namespace vanto::math {

template <class T>
struct Vector3 {
    T x{};
    T y{};
    T z{};

    constexpr Vector3() = default;
    constexpr Vector3(T x_, T y_, T z_) : x(x_), y(y_), z(z_) {}
    friend constexpr bool operator==(const Vector3&, const Vector3&) = default;

    constexpr void set(T x_, T y_, T z_)
    {
        x = x_;
        y = y_;
        z = z_;
    }
    constexpr void set(T all) { x = y = z = all; }
    constexpr void set_x(T v) { x = v; }
    constexpr void set_y(T v) { y = v; }

    constexpr Vector3& operator+=(const Vector3& o)
    {
        x += o.x;
        y += o.y;
        z += o.z;
        return *this;
    }
    constexpr Vector3 operator+(const Vector3& o) const { return {x + o.x, y + o.y, z + o.z}; }
    constexpr Vector3 operator-(const Vector3& o) const { return {x - o.x, y - o.y, z - o.z}; }
    constexpr Vector3& operator*=(T s)
    {
        x *= s;
        y *= s;
        z *= s;
        return *this;
    }
    constexpr Vector3 operator*(T s) const { return {x * s, y * s, z * s}; }

    constexpr T dot(const Vector3& o) const { return x * o.x + y * o.y + z * o.z; }
    // The order of operands sets the sign: (1, 0, 0) cross (0, 1, 0) is (0, 0, 1), and swapping
    // them gives (0, 0, -1).
    constexpr Vector3 cross(const Vector3& b) const { return {y * b.z - z * b.y, z * b.x - x * b.z, x * b.y - y * b.x}; }

    // A zero vector gives non-numbers.
    Vector3& normalize()
    {
        const float len = square_root(static_cast<float>(x * x + y * y + z * z));
        x /= len;
        y /= len;
        z /= len;
        return *this;
    }
    Vector3 normalized() const
    {
        Vector3 v = *this;
        return v.normalize();
    }

    // f is not clamped, so values outside 0..1 extrapolate along the line.
    static Vector3 lerp(const Vector3& a, const Vector3& b, T f)
    {
        auto one = [f](T p, T q) {
            const T diff = q - p;
            const T prod = diff * f;
            return p + prod;
        };
        return {one(a.x, b.x), one(a.y, b.y), one(a.z, b.z)};
    }

    // A unit vector at right angles to v ((0, 0, 0) for the zero vector).
    static Vector3 perpendicular(const Vector3& v)
    {
        // Swapping x and y and negating one makes the dot product with v zero: (3, 4, 0) gives
        // (0.8, -0.6, 0).
        if (v.x != 0 || v.y != 0)
            return Vector3(v.y, -v.x, 0).normalize();
        if (v.z == 0)
            return {};
        // Only z is non-zero here, so the result lies along y: (0, 0, 2) gives (0, 1, 0).
        return Vector3(0, v.z, -v.y).normalize();
    }
};

} // namespace vanto::math
