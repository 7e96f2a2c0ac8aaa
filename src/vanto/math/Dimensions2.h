#pragma once

namespace vanto::math {

// A width and a height.
template <class T>
struct Dimensions2 {
    T width{};
    T height{};

    constexpr Dimensions2() = default;
    constexpr Dimensions2(T w, T h) : width(w), height(h) {}
    friend constexpr bool operator==(const Dimensions2&, const Dimensions2&) = default;
};

} // namespace vanto::math
