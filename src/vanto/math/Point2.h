/*
 * Holds a coordinate pair with componentwise arithmetic and exact comparison.
 */
#pragma once

namespace vanto::math {

// Declared only, because Vector2.h includes this header and an include back would be circular. The
// body of from_vector stands there, so code calling it needs Vector2.h as well.
template <class T>
struct Vector2;

// A point of two coordinates.
template <class T>
struct Point2 {
    T x{};
    T y{};

    constexpr Point2() = default;
    constexpr Point2(T x_, T y_) : x(x_), y(y_) {}
    friend constexpr bool operator==(const Point2&, const Point2&) = default;

    constexpr Point2 operator+(const Point2& o) const { return {x + o.x, y + o.y}; }
    constexpr Point2 operator-(const Point2& o) const { return {x - o.x, y - o.y}; }
    constexpr Point2 operator-() const { return {-x, -y}; }
    constexpr Point2& operator+=(const Point2& o)
    {
        x += o.x;
        y += o.y;
        return *this;
    }
    constexpr void set_y(T value) { y = value; }
    // The vector's components rounded half away from zero.
    static Point2 from_vector(const Vector2<float>& v);
};

template <class T>
constexpr bool point_equal(const Point2<T>& a, const Point2<T>& b)
{
    return a.x == b.x && a.y == b.y;
}

} // namespace vanto::math
