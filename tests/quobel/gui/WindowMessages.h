#pragma once

// The lParam of a mouse message: the point as two signed 16-bit halves.

#include <cstdint>

namespace window_messages {

inline std::intptr_t at(int x, int y)
{
    return static_cast<std::intptr_t>((static_cast<std::uint32_t>(static_cast<std::uint16_t>(y)) << 16) |
                                      static_cast<std::uint16_t>(x));
}

} // namespace window_messages
