#pragma once

namespace vanto::math {

// A point of two coordinates.
template <class T>
struct Point2 {
    T x{};
    T y{};

    constexpr Point2() = default;
    constexpr Point2(T x_, T y_) : x(x_), y(y_) {}
    friend constexpr bool operator==(const Point2&, const Point2&) = default;
};

} // namespace vanto::math
