#pragma once

// Scalar helpers of the math types: single-precision results of the
// double-precision functions, rounding and powers of two.

#include <cmath>
#include <cstdint>

namespace vanto::math {

inline float sin(float a) { return static_cast<float>(std::sin(static_cast<double>(a))); }
inline float cos(float a) { return static_cast<float>(std::cos(static_cast<double>(a))); }
inline float square_root(float v) { return static_cast<float>(std::sqrt(static_cast<double>(v))); }
inline float square_root_wrapper(float v) { return square_root(v); }
// a - b * trunc(a / b), the sign of a.
inline float float_remainder(float a, float b)
{
    return static_cast<float>(std::fmod(static_cast<double>(a), static_cast<double>(b)));
}

// Half away from zero: 2.5 -> 3, -2.5 -> -3, -0.4 -> 0. Values beyond int
// stop at its ends; a value that is not a number gives 0.
template <class T>
int round_half_away(T value)
{
    const double v = static_cast<double>(value);
    if (std::isnan(v))
        return 0;
    const double r = v >= 0 ? std::trunc(v + 0.5) : std::trunc(v - 0.5);
    if (r >= 2147483647.0)
        return 2147483647;
    if (r <= -2147483648.0)
        return -2147483647 - 1;
    return static_cast<int>(r);
}

// Index of the highest set bit, plus 1 when a lower bit is set too; -1 for 0.
inline int ceil_log2(std::uint32_t n)
{
    if (n == 0)
        return -1;
    int high = 31;
    while ((n >> high) == 0)
        --high;
    return (n & (n - 1)) != 0 ? high + 1 : high;
}

// 1 shifted by ceil_log2 modulo 32: 0 gives 2^31, above 2^31 gives 1.
inline std::uint32_t next_power_of_two(std::uint32_t n)
{
    return 1u << (static_cast<unsigned>(ceil_log2(n)) & 31u);
}

} // namespace vanto::math
