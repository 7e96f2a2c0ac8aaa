#pragma once

// Hand-made record bytes and stream helpers for the animation tests.

#include "vanto/io/MemoryStream.h"

#include <cstdint>
#include <cstring>
#include <string>

namespace anim_test {

// Little-endian bytes built field by field, for records of any version.
class Bytes {
public:
    Bytes& u8(std::uint8_t v)
    {
        data.push_back(static_cast<char>(v));
        return *this;
    }
    Bytes& u16(std::uint16_t v) { return raw(&v, 2); }
    Bytes& u32(std::uint32_t v) { return raw(&v, 4); }
    Bytes& i32(std::int32_t v) { return raw(&v, 4); }
    Bytes& f32(float v) { return raw(&v, 4); }
    Bytes& str(const std::string& s)
    {
        u32(static_cast<std::uint32_t>(s.size()));
        data += s;
        return *this;
    }
    Bytes& bytes(const std::string& s)
    {
        data += s;
        return *this;
    }
    // A controller record (marker 0xFF02): enabled, loop mode, range, offset, speed.
    Bytes& controller(std::int32_t loop = 1, float start = 0, float end = 1, bool enabled = true)
    {
        return u16(0xFF02).u8(enabled).u8(0).u32(0).i32(loop).f32(start).f32(end).f32(0).f32(1);
    }
    // An identity matrix.
    Bytes& identity()
    {
        for (int i = 0; i < 16; ++i)
            f32(i % 5 == 0 ? 1.0f : 0.0f);
        return *this;
    }

    std::string data;

private:
    Bytes& raw(const void* p, std::size_t n)
    {
        data.append(static_cast<const char*>(p), n);
        return *this;
    }
};

// A reading stream without header that reports failures by its state.
inline vanto::io::IMemoryStream reader(const std::string& bytes)
{
    return vanto::io::IMemoryStream(bytes, false, 0);
}

template <class F>
std::string written(F&& write)
{
    vanto::io::OMemoryStream out(false);
    write(out);
    return out.data();
}

} // namespace anim_test
