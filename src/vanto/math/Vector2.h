#pragma once

#include "vanto/math/Point2.h"
#include "vanto/math/Scalar.h"

#include <cmath>

namespace vanto::math {

// A vector of two components.
template <class T>
struct Vector2 {
    T x{};
    T y{};

    constexpr Vector2() = default;
    constexpr Vector2(T x_, T y_) : x(x_), y(y_) {}
    friend constexpr bool operator==(const Vector2&, const Vector2&) = default;

    static constexpr Vector2 from_point(const Point2<int>& p) { return {static_cast<T>(p.x), static_cast<T>(p.y)}; }
    static constexpr Vector2 from_points(const Vector2& from, const Vector2& to) { return {to.x - from.x, to.y - from.y}; }
    static constexpr Vector2 difference(const Vector2& a, const Vector2& b) { return {a.x - b.x, a.y - b.y}; }

    constexpr Vector2 operator+(const Vector2& o) const { return {x + o.x, y + o.y}; }
    constexpr Vector2 operator-(const Vector2& o) const { return {x - o.x, y - o.y}; }
    constexpr Vector2& add(const Vector2& o)
    {
        x += o.x;
        y += o.y;
        return *this;
    }
    constexpr Vector2& scale(T sx, T sy)
    {
        x *= sx;
        y *= sy;
        return *this;
    }
    constexpr Vector2 operator*(T s) const { return {x * s, y * s}; }
    constexpr Vector2& operator*=(T s)
    {
        x *= s;
        y *= s;
        return *this;
    }
    constexpr Vector2 operator/(T s) const { return {x / s, y / s}; }
    constexpr Vector2& operator/=(T s)
    {
        x /= s;
        y /= s;
        return *this;
    }

    float length_squared() const { return static_cast<float>(x * x + y * y); }
    float length() const { return square_root(static_cast<float>(x * x + y * y)); }

    // Turns by the angle in radians; with y pointing down a positive angle is clockwise.
    Vector2& rotate(float angle)
    {
        const double c = std::cos(static_cast<double>(angle));
        const double s = std::sin(static_cast<double>(angle));
        const double nx = static_cast<double>(x) * c - static_cast<double>(y) * s;
        const double ny = static_cast<double>(x) * s + static_cast<double>(y) * c;
        x = static_cast<T>(nx);
        y = static_cast<T>(ny);
        return *this;
    }

    // Scales the vector to the length (a vector already of that length, or
    // of length 0, is left as it is).
    Vector2& set_length(T wanted)
    {
        const float squared = length_squared();
        if (squared != static_cast<float>(wanted * wanted) && squared != 0.0f) {
            const float factor = static_cast<float>(wanted) / square_root(squared);
            x = static_cast<T>(static_cast<float>(x) * factor);
            y = static_cast<T>(static_cast<float>(y) * factor);
        }
        return *this;
    }

    // Each component rounded half away from zero.
    Point2<int> round() const { return {round_half_away(x), round_half_away(y)}; }
};

template <class T>
float cross(const Vector2<T>& a, const Vector2<T>& b)
{
    return static_cast<float>(static_cast<double>(a.x) * b.y - static_cast<double>(a.y) * b.x);
}

// The angle in radians between straight up (0, -1) and the direction from
// `from` to `to`: atan2(-dx, -dy).
inline float angle_from_up(const Vector2<float>& from, const Vector2<float>& to)
{
    return std::atan2(-(to.x - from.x), -(to.y - from.y));
}

template <class T>
Point2<T> Point2<T>::from_vector(const Vector2<float>& v)
{
    const Point2<int> p = v.round();
    return {static_cast<T>(p.x), static_cast<T>(p.y)};
}

inline Point2<int> from_vector(const Vector2<float>& v)
{
    return Point2<int>::from_vector(v);
}

// A line through p with direction d.
struct Line2 {
    Vector2<float> p;
    Vector2<float> d;
    static Line2 through(const Vector2<float>& a, const Vector2<float>& b) { return {a, b - a}; }
};

// The crossing point of two lines; false (out untouched) when they are parallel.
inline bool line_intersection(const Line2& a, const Line2& b, Vector2<float>& out)
{
    const float den = cross(a.d, b.d);
    if (std::fabs(den) < 1e-6f)
        return false;
    const float t = cross(a.d, a.p - b.p) / den;
    out = b.p + b.d * t;
    return true;
}

} // namespace vanto::math
