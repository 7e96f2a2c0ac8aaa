#pragma once

// Little-endian bytes of saved values, for hand-built stream fixtures.

#include <cstdint>
#include <cstring>
#include <string>

namespace byte_fixtures {

inline std::string u32_bytes(std::uint32_t v)
{
    std::string out(4, '\0');
    for (int i = 0; i < 4; ++i)
        out[static_cast<std::size_t>(i)] = static_cast<char>((v >> (8 * i)) & 0xFF);
    return out;
}

inline std::string f32_bytes(float f)
{
    std::uint32_t v = 0;
    std::memcpy(&v, &f, 4);
    return u32_bytes(v);
}

// A narrow text: its length, then its bytes.
inline std::string str_bytes(const std::string& s)
{
    return u32_bytes(static_cast<std::uint32_t>(s.size())) + s;
}

} // namespace byte_fixtures
