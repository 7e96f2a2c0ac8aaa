#pragma once

namespace vanto::math {

// A vector of two components.
template <class T>
struct Vector2 {
    T x{};
    T y{};

    constexpr Vector2() = default;
    constexpr Vector2(T x_, T y_) : x(x_), y(y_) {}
    friend constexpr bool operator==(const Vector2&, const Vector2&) = default;
};

} // namespace vanto::math
